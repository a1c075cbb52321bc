// The whole window layer in one include.
#pragma once

#include "controls/Types.h"
#include "controls/Classes.h"
#include "controls/Graphics.h"
#include "controls/Control.h"
#include "controls/Forms.h"
#include "controls/StdCtrls.h"
#include "controls/Spin.h"
#include "controls/ExtCtrls.h"
#include "controls/Grids.h"
#include "controls/Menus.h"
#include "controls/Dialogs.h"
#include "controls/Skins.h"
