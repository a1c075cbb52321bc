#pragma once
// The Acc and Acc2 steps pass over the nodes that cannot sound or pulse at the step. With
// `everynode` set they walk every node in full instead: the reference the shortcut must match.
// With `indexoff` they find those nodes by walking the list rather than from its index by step
// time (benchmarks compare the two).
namespace accwalk {
extern bool everynode;
extern bool indexoff;
}
