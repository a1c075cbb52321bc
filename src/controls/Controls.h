// The whole window layer in one include: thin wrappers over Qt widgets that keep the behaviour
// of the original window library, so window code reads control state back as program state.
//
// A window class derives from TForm and holds its controls as members, parent first:
//
//   class TTextForm : public TForm {
//   public:
//       TTextForm() { setCaption("Text"); Memo1.setBounds(0, 0, 400, 300); ... }
//       TMemo Memo1{this, "Memo1"};
//       TMainMenu MainMenu1{this, "MainMenu1"};          // becomes the window's menu bar
//       TMenuItem File1{MainMenu1.Items(), "File1"};     // added under its parent
//       TTimer Timer1{this, "Timer1"};
//   };
//
// Events are std::function members (OnClick, OnMouseDown, ...); assign lambdas that call the
// window's handler methods. Properties are Name()/setName(v). What runs when:
// - TCheckBox::setChecked to a new value runs OnClick; TRadioButton becoming checked runs its
//   OnClick and unchecks its group quietly; TRadioGroup::setItemIndex to a new item runs OnClick.
// - TMenuItem::setChecked runs nothing; Click() ticks radio items, then OnClick.
// - TEdit/TMemo/TSpinEdit OnChange run on every text change, from code or user; TTrackBar
//   OnChange on every position change. TListBox/TComboBox ItemIndex from code runs nothing.
// - TStringGrid Col/Row from code ask OnSelectCell and run OnClick (as the original grid).
// - Message boxes, input boxes, file dialogs and ShowModal go through dialogs(); tests install a
//   ScriptedDialogs with setDialogs(). Never show anything modal inside a clock tick: use
//   dialogs().queueMessage().
#pragma once

#include "controls/Types.h"
#include "controls/Classes.h"
#include "controls/Graphics.h"
#include "controls/Control.h"
#include "controls/Forms.h"
#include "controls/FormSlot.h"
#include "controls/StdCtrls.h"
#include "controls/Spin.h"
#include "controls/ExtCtrls.h"
#include "controls/Grids.h"
#include "controls/Menus.h"
#include "controls/Dialogs.h"
#include "controls/Skins.h"

// Gives a new control its caption and bounds in one line, as window set-up code places dozens.
template <typename T>
T *place(T *c, const std::string &caption, int l, int t, int w, int h)
{
    c->setCaption(caption);
    c->setBounds(l, t, w, h);
    return c;
}
