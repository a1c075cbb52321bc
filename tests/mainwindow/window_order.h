/*
 * Gives the tests one expected list of 38 names, compared whole or by position: the test of a
 * window used early takes the first 15, ending with TLayoutForm.
 */
#pragma once
// The program's windows by class name, in the order start-up makes them.
#include <string>
#include <vector>

inline const std::vector<std::string> &startWindowOrder()
{
    // Built on the first call, so a namespace-scope reference in a test file can bind to it during
    // static initialisation.
    static const std::vector<std::string> order = {
        "TForm1",         "TArpForm2",      "TArpF22",        "TArpF32",      "Tsyncarpsalt",
        "TForm6",         "Tvar2form",      "TGenerate",      "Textsubchords", "TKeyPickForm",
        "Tmidiplayer",    "Tzmidiplayer",   "TPianoGraph",    "TAboutBox",    "TLayoutForm",
        "TSaveForm",      "Tnamechordtype", "Tmiditextform",  "TInputinfo",   "TVarianceform",
        "TInstrumentform", "TArp1Chan",     "Tvoiceinfo",     "TTextForm",    "Tsyncarps",
        "Tmmoves",        "TArpForm",       "TArpF2",         "TArpF3",       "TWebForm",
        "THelpForm",      "TSavingForm",    "TMidiinfoForm4", "TForm4",       "TForm5",
        "TSessionForm",   "Tpianoroll",     "TGuitarGraph"};
    return order;
}
