/*
 * Keeps named sets of conversion options in a QSettings store, one group for a name. Save packs a
 * ConvOptions into a few values; Load reads them into StoredValues and lets ApplyStoredValues turn
 * those back into options. Names are checked before they become part of a key. The methods share
 * one store object, so a beginGroup must be matched by endGroup on each way out, or later keys
 * would land in the wrong group.
 */
#include "converter/ScorvexSettings.h"

#include "converter/GmNames.h"
#include "converter/ScorvexCli.h"

#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace scorvex {

namespace {

const QString Root = QStringLiteral("Software/Scorvex");

QString groupOf(const std::string &name) { return Root + "/" + QString::fromStdString(name); }

} // namespace

ScorvexSettings::ScorvexSettings()
#ifdef _WIN32
    : store_(std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER"), QSettings::NativeFormat))
#else
    : store_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Scorvex"),
                                         QStringLiteral("Scorvex")))
#endif
{
}

ScorvexSettings::ScorvexSettings(const std::string &iniFile)
    : store_(std::make_unique<QSettings>(QString::fromStdString(iniFile), QSettings::IniFormat))
{
}

ScorvexSettings::~ScorvexSettings() = default;

bool ScorvexSettings::ValidName(const std::string &name, size_t maxLen)
{
    if (name.empty() || name.size() > maxLen)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

// Takes names of up to 3 characters, the default of ValidName, while Load, List and Remove accept
// up to 5.
bool ScorvexSettings::Save(const std::string &name, const ConvOptions &opts)
{
    if (!ValidName(name) || !store_->isWritable())
        return false;
    QSettings &s = *store_;
    // Clears the old group first, since Inst1 is left out when there is no instrument name and an
    // earlier one would otherwise stay.
    s.remove(groupOf(name));
    s.beginGroup(groupOf(name));
    s.setValue("Editr", QString::fromStdString(opts.Editor));
    const std::string inst = opts.Instrument == NO_INSTRUMENT ? std::string() : MidiGetInstrumentName(opts.Instrument);
    if (!inst.empty())
        s.setValue("Inst1", QString::fromStdString(inst));
    // Begin 1 and end 4 are stored as 1 + 4 * 65536 = 262145; a tab width of 8 with option bits 3
    // becomes 8 + 3 * 256 = 776.
    s.setValue("Times", PackTimes(opts));
    s.setValue("Opts", PackOpts(opts));
    s.setValue("Event", opts.EventMask);
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError;
}

bool ScorvexSettings::Load(const std::string &name, ConvOptions &opts)
{
    if (!ValidName(name, 5))
        return false;
    QSettings &s = *store_;
    s.sync();
    s.beginGroup(groupOf(name));
    const QStringList keys = s.childKeys();
    // No keys counts as no such environment; opts is still untouched at this point.
    if (keys.isEmpty()) {
        s.endGroup();
        return false;
    }
    StoredValues v;
    // Text that is not an unsigned number gives nullopt, the same as a missing key.
    auto number = [&](const char *key) -> std::optional<uint32_t> {
        bool ok = false;
        const uint32_t n = s.value(key).toUInt(&ok);
        return ok ? std::optional<uint32_t>(n) : std::nullopt;
    };
    if (s.contains("Editr"))
        v.Editor = s.value("Editr").toString().toStdString();
    if (s.contains("Inst1"))
        v.Instrument = s.value("Inst1").toString().toStdString();
    if (s.contains("Times"))
        v.Times = number("Times");
    if (s.contains("Opts"))
        v.Opts = number("Opts");
    if (s.contains("Event"))
        v.Event = number("Event");
    s.endGroup();
    // Changes opts, and startup passes opts.EnvName as name, so name must not be read after this
    // call.
    ApplyStoredValues(v, opts);
    return true;
}

std::vector<std::string> ScorvexSettings::List()
{
    QSettings &s = *store_;
    s.sync();
    s.beginGroup(Root);
    std::vector<std::string> out;
    for (const QString &g : s.childGroups()) {
        const std::string n = g.toStdString();
        if (ValidName(n, 5))
            out.push_back(n);
    }
    s.endGroup();
    std::sort(out.begin(), out.end());
    return out;
}

bool ScorvexSettings::Remove(const std::string &name)
{
    if (!ValidName(name, 5))
        return false;
    store_->remove(groupOf(name));
    store_->sync();
    return store_->status() == QSettings::NoError;
}

std::string DefaultEditor()
{
#ifdef _WIN32
    return "Notepad.exe";
#else
    // The desktop's own choice of program for a text file.
    const QString open = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return open.isEmpty() ? std::string("xdg-open") : open.toStdString();
#endif
}

} // namespace scorvex
