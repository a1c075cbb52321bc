/*
 * Implements a string list that keeps an object value beside each string, in two vectors that must
 * always change together. Edits to the strings end in changed, which tells the listener and then
 * OnChange, or only notes the edit while an update is open. TStringList adds sorting by supplying
 * its own insertPosition, which AddObject asks for the place of a new string. Indexes out of range
 * are ignored or answered with an empty value.
 */
#include "controls/Classes.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

// A copy takes the content and the case rule but not the listener, OnChange or an open update, so
// changing it notifies nobody.
TStrings::TStrings(const TStrings &o)
    : TObject(), items_(o.items_), objects_(o.objects_), caseSensitive_(o.caseSensitive_)
{
}

TStrings &TStrings::operator=(const TStrings &o)
{
    // Going through Assign keeps this list's own listener and case rule, and reports the change to
    // them.
    Assign(o);
    return *this;
}

bool TStrings::sameText(const std::string &a, const std::string &b) const
{
    return caseSensitive_ ? a == b : SameText(a, b);
}

int TStrings::compare(const std::string &a, const std::string &b) const
{
    if (caseSensitive_)
        return a.compare(b);
    return LowerCase(a).compare(LowerCase(b));
}

// While an update is open the kind and index of the change are dropped; EndUpdate reports a single
// Reset instead.
void TStrings::changed(TStringsChange what, int index)
{
    if (updateCount_ > 0) {
        updateDirty_ = true;
        return;
    }
    if (listener)
        listener(what, index);
    if (OnChange)
        OnChange(this);
}

int TStrings::insertPosition(const std::string &, bool &skip) const
{
    skip = false;
    return Count();
}

int TStrings::Add(const std::string &s)
{
    return AddObject(s, 0);
}

int TStrings::AddObject(const std::string &s, intptr_t obj)
{
    bool skip = false;
    int at = insertPosition(s, skip);
    // A refused duplicate returns the index of the string already there; obj is not stored.
    if (skip)
        return at;
    items_.insert(items_.begin() + at, s);
    objects_.insert(objects_.begin() + at, obj);
    changed(TStringsChange::Inserted, at);
    return at;
}

void TStrings::Insert(int index, const std::string &s)
{
    InsertObject(index, s, 0);
}

void TStrings::InsertObject(int index, const std::string &s, intptr_t obj)
{
    // An index equal to Count is allowed and appends.
    if (index < 0 || index > Count())
        return;
    items_.insert(items_.begin() + index, s);
    objects_.insert(objects_.begin() + index, obj);
    changed(TStringsChange::Inserted, index);
}

void TStrings::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    items_.erase(items_.begin() + index);
    objects_.erase(objects_.begin() + index);
    changed(TStringsChange::Deleted, index);
}

void TStrings::Clear()
{
    if (items_.empty())
        return;
    items_.clear();
    objects_.clear();
    changed(TStringsChange::Reset, -1);
}

std::string TStrings::Strings(int index) const
{
    if (index < 0 || index >= Count())
        return std::string();
    return items_[size_t(index)];
}

void TStrings::setStrings(int index, const std::string &s)
{
    if (index < 0 || index >= Count())
        return;
    if (items_[size_t(index)] == s)
        return;
    items_[size_t(index)] = s;
    changed(TStringsChange::Changed, index);
}

intptr_t TStrings::Objects(int index) const
{
    if (index < 0 || index >= Count())
        return 0;
    return objects_[size_t(index)];
}

void TStrings::setObjects(int index, intptr_t obj)
{
    if (index < 0 || index >= Count())
        return;
    // Changing an object value alone sends no notification.
    objects_[size_t(index)] = obj;
}

int TStrings::IndexOf(const std::string &s) const
{
    for (int i = 0; i < Count(); ++i)
        if (sameText(items_[size_t(i)], s))
            return i;
    return -1;
}

int TStrings::IndexOfObject(intptr_t obj) const
{
    for (int i = 0; i < Count(); ++i)
        if (objects_[size_t(i)] == obj)
            return i;
    return -1;
}

std::string TStrings::Text() const
{
    std::string r;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i)
            r += '\n';
        r += items_[i];
    }
    return r;
}

namespace {
std::vector<std::string> splitLines(const std::string &s)
{
    std::vector<std::string> out;
    std::string cur;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // CR, LF and CRLF each end one line. "a\r\n\nb" gives a, an empty line and b, while a line
        // end at the very end adds no extra empty line.
        if (c == '\r' || c == '\n') {
            out.push_back(cur);
            cur.clear();
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}
}

void TStrings::setText(const std::string &s)
{
    // The text is split before Clear, so s is fully read even if it refers to one of the old
    // items.
    std::vector<std::string> lines = splitLines(s);
    BeginUpdate();
    Clear();
    for (auto &l : lines)
        Add(l);
    EndUpdate();
}

std::string TStrings::CommaText() const
{
    std::string r;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i)
            r += ',';
        const std::string &s = items_[i];
        // Quotes are added only for an empty string or one with a space, comma or quote, and inner
        // quotes are doubled: x"y becomes "x""y".
        bool quote = s.empty() || s.find_first_of(" ,\"") != std::string::npos;
        if (!quote) {
            r += s;
            continue;
        }
        r += '"';
        for (char c : s) {
            if (c == '"')
                r += '"';
            r += c;
        }
        r += '"';
    }
    return r;
}

void TStrings::Assign(const TStrings &o)
{
    // Without this test Clear would empty the source before it is read.
    if (&o == this)
        return;
    BeginUpdate();
    Clear();
    AddStrings(o);
    EndUpdate();
}

void TStrings::AddStrings(const TStrings &o)
{
    // Adding a list to itself works from a copy, because Count would otherwise grow with each
    // added row and the loop would not end.
    if (&o == this) {
        TStrings copy(o);
        AddStrings(copy);
        return;
    }
    BeginUpdate();
    for (int i = 0; i < o.Count(); ++i)
        AddObject(o.items_[size_t(i)], o.objects_[size_t(i)]);
    EndUpdate();
}

void TStrings::Exchange(int i, int j)
{
    if (i < 0 || j < 0 || i >= Count() || j >= Count() || i == j)
        return;
    std::swap(items_[size_t(i)], items_[size_t(j)]);
    std::swap(objects_[size_t(i)], objects_[size_t(j)]);
    changed(TStringsChange::Changed, i);
    changed(TStringsChange::Changed, j);
}

void TStrings::Move(int cur, int to)
{
    if (cur < 0 || to < 0 || cur >= Count() || to >= Count() || cur == to)
        return;
    std::string s = items_[size_t(cur)];
    intptr_t o = objects_[size_t(cur)];
    // The update turns the delete and the insert into one Reset. The target counts after the
    // removal: moving 0 to 2 in a, b, c gives b, c, a.
    BeginUpdate();
    Delete(cur);
    InsertObject(to, s, o);
    EndUpdate();
}

void TStrings::BeginUpdate()
{
    ++updateCount_;
}

void TStrings::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate does nothing. With nested updates only the
    // outermost one reports, and only if something changed.
    if (updateCount_ == 0)
        return;
    if (--updateCount_ == 0 && updateDirty_) {
        // Cleared before the call, so a handler that opens its own update starts with a clean
        // flag.
        updateDirty_ = false;
        changed(TStringsChange::Reset, -1);
    }
}

bool TStrings::LoadFromFile(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    // A file that cannot be opened leaves the list as it was.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = f.readAll();
    setText(std::string(data.constData(), size_t(data.size())));
    return true;
}

bool TStrings::SaveToFile(const std::string &path) const
{
    // Written beside the target and renamed, so a failed save keeps the old file.
    QSaveFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const auto &l : items_) {
        f.write(l.data(), qint64(l.size()));
        f.write("\r\n", 2);
    }
    // commit returns false if any of the writes failed, so their results need no check in the
    // loop.
    return f.commit();
}

// ------------------------------------------------------------------ TStringList
void TStringList::setSorted(bool b)
{
    if (b == sorted_)
        return;
    sorted_ = b;
    if (b)
        Sort();
}

void TStringList::Sort()
{
    std::vector<size_t> idx(items_.size());
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = i;
    // Indexes are sorted rather than strings, so one order can be applied to both vectors. Equal
    // strings keep their relative order.
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return compare(items_[a], items_[b]) < 0; });
    std::vector<std::string> s;
    std::vector<intptr_t> o;
    for (size_t i : idx) {
        s.push_back(items_[i]);
        o.push_back(objects_[i]);
    }
    items_.swap(s);
    objects_.swap(o);
    changed(TStringsChange::Reset, -1);
}

bool TStringList::Find(const std::string &s, int &index) const
{
    // Binary search on a sorted list: index is where s is or would go.
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = compare(items_[size_t(mid)], s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // When duplicates are refused one match is enough: hi is already mid - 1, so this
                // ends the loop at mid. With dupAccept the search goes on to the left and ends at
                // the first equal string, index 1 in a, c, c.
                if (duplicates_ != dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

int TStringList::IndexOf(const std::string &s) const
{
    if (!sorted_)
        return TStrings::IndexOf(s);
    int i;
    return Find(s, i) ? i : -1;
}

int TStringList::insertPosition(const std::string &s, bool &skip) const
{
    skip = false;
    if (!sorted_)
        return Count();
    int i;
    // Find has to run first because it also sets i. Every setting other than dupAccept skips an
    // equal string silently.
    skip = Find(s, i) && duplicates_ != dupAccept;
    return i;
}

void TStringList::Insert(int index, const std::string &s)
{
    // A sorted list decides the place itself.
    if (sorted_)
        return;
    TStrings::Insert(index, s);
}
