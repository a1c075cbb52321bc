#pragma once
#include "controls/Controls.h"
#include "shared/Shared.h"

class TGenerate : public TForm {
public:
    TGenerate();
    void FormCreate();

    // ---- written by the main window's parser and list options
    bool sharps = false;  // an interval token started with "#"
    int16_t panum = 0;    // 1..3: the next input name gets "(1)".."(3)"
    pcset alset = 0;      // cleared before each run
    bool filtermd = false;  // "Filter On 2" mode
};
extern TGenerate *Generate;
