#include "converter/ScorvexSettings.h"

#include "converter/GmNames.h"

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

bool ScorvexSettings::Save(const std::string &name, const ConvOptions &opts)
{
    if (!ValidName(name) || !store_->isWritable())
        return false;
    QSettings &s = *store_;
    s.remove(groupOf(name));
    s.beginGroup(groupOf(name));
    s.setValue("Editr", QString::fromStdString(opts.Editor));
    const std::string inst = opts.Instrument == NO_INSTRUMENT ? std::string() : MidiGetInstrumentName(opts.Instrument);
    if (!inst.empty())
        s.setValue("Inst1", QString::fromStdString(inst));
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
    if (keys.isEmpty()) {
        s.endGroup();
        return false;
    }
    bool ok = false;
    if (s.contains("Editr"))
        opts.Editor = s.value("Editr").toString().toStdString();
    if (s.contains("Inst1")) {
        const unsigned n = MidiGetInstrumentNum(s.value("Inst1").toString().toStdString());
        opts.Instrument = n > 254 ? NO_INSTRUMENT : uint8_t(n);
    }
    if (s.contains("Times")) {
        const uint32_t t = s.value("Times").toUInt(&ok);
        if (ok) {
            opts.BeginMeasure = uint16_t(std::min<uint32_t>(t & 0xFFFF, 65533));
            opts.EndMeasure = uint16_t(t >> 16);
            if (opts.EndMeasure != NO_END_MEASURE && opts.EndMeasure <= opts.BeginMeasure + 1)
                opts.EndMeasure = uint16_t(opts.BeginMeasure + 2);
        }
    }
    if (s.contains("Opts")) {
        const uint32_t o = s.value("Opts").toUInt(&ok);
        if (ok) {
            const uint8_t tab = uint8_t(o & 0xFF);
            opts.TabWidth = tab > 16 ? 0 : tab;
            opts.Options = uint8_t(o >> 8);
        }
    }
    if (s.contains("Event")) {
        const uint32_t e = s.value("Event").toUInt(&ok);
        if (ok)
            opts.EventMask = e;
    }
    s.endGroup();
    opts.LastTextFile.clear();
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
