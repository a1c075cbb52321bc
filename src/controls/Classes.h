// Object roots and string lists.
#pragma once

#include "controls/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

class TComponent : public TObject {
public:
    explicit TComponent(const std::string &name = "") : name_(name) {}
    const std::string &Name() const { return name_; }
    virtual void setName(const std::string &n) { name_ = n; }
    int Tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

private:
    std::string name_;
    int tag_ = 0;
};

// What changed in a string list, told to the control that shows it.
enum class TStringsChange { Inserted, Deleted, Changed, Reset };

// A list of strings with an optional integer object per item. Indices out of range are ignored
// (reads give ""), never a crash. Comparisons (IndexOf, sorting) ignore case by default, as the
// original library did.
class TStrings : public TObject {
public:
    TStrings() = default;
    TStrings(const TStrings &o);
    TStrings &operator=(const TStrings &o);
    ~TStrings() override = default;

    int Add(const std::string &s);
    int AddObject(const std::string &s, intptr_t obj);
    virtual void Insert(int index, const std::string &s);
    void InsertObject(int index, const std::string &s, intptr_t obj);
    void Delete(int index);
    void Clear();
    int Count() const { return int(items_.size()); }
    std::string operator[](int index) const { return Strings(index); }
    std::string Strings(int index) const;
    void setStrings(int index, const std::string &s);
    intptr_t Objects(int index) const;
    void setObjects(int index, intptr_t obj);
    virtual int IndexOf(const std::string &s) const;
    int IndexOfObject(intptr_t obj) const;
    std::string Text() const;          // lines joined by "\n"
    void setText(const std::string &s); // split at "\n", "\r\n" or "\r"
    std::string CommaText() const;
    void Assign(const TStrings &o);
    void AddStrings(const TStrings &o);
    void Exchange(int i, int j);
    void Move(int curIndex, int newIndex);
    void BeginUpdate();
    void EndUpdate();
    bool CaseSensitive() const { return caseSensitive_; }
    void setCaseSensitive(bool b) { caseSensitive_ = b; }
    bool LoadFromFile(const std::string &path);  // false when the file cannot be read
    bool SaveToFile(const std::string &path) const;
    const std::vector<std::string> &lines() const { return items_; }

    TNotifyEvent OnChange;

    // The control that shows this list listens here (one listener).
    std::function<void(TStringsChange, int index)> listener;

protected:
    bool sameText(const std::string &a, const std::string &b) const;
    int compare(const std::string &a, const std::string &b) const;
    void changed(TStringsChange what, int index);
    virtual int insertPosition(const std::string &s, bool &skip) const;

    std::vector<std::string> items_;
    std::vector<intptr_t> objects_;
    int updateCount_ = 0;
    bool updateDirty_ = false;
    bool caseSensitive_ = false;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A standalone list; with Sorted set, Add keeps the list in order (Insert is then ignored).
class TStringList : public TStrings {
public:
    TStringList() = default;
    bool Sorted() const { return sorted_; }
    void setSorted(bool b);
    TDuplicates Duplicates() const { return duplicates_; }
    void setDuplicates(TDuplicates d) { duplicates_ = d; }
    void Sort();
    void Insert(int index, const std::string &s) override;
    int IndexOf(const std::string &s) const override;
    bool Find(const std::string &s, int &index) const;

protected:
    int insertPosition(const std::string &s, bool &skip) const override;

private:
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
};
