#pragma once
// The Acc and Acc2 steps pass over the nodes that cannot sound or pulse at the step. With
// `everynode` set they walk every node in full instead: the reference the shortcut must match.
namespace accwalk {
extern bool everynode;
}
