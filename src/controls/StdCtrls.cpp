#include "controls/StdCtrls.h"

#include "controls/Dialogs.h"
#include "controls/Forms.h"
#include "controls/Internal.h"
#include "controls/Menus.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>


namespace {
// Puts a shown list in order (case-insensitive, stable, duplicates kept).
void sortItems(TStrings &items)
{
    if (items.Count() < 2)
        return;
    TStringList sorted;
    sorted.Assign(items);
    sorted.Sort();
    items.Assign(sorted);
}
}

// Shows a TStrings in a Qt list or combo box, following its changes.
class StringsModel : public QAbstractListModel {
public:
    StringsModel(TStrings *s, int *guard, QObject *parent) : QAbstractListModel(parent), list(s), guard(guard)
    {
        list->listener = [this](TStringsChange what, int index) { changed(what, index); };
    }
    ~StringsModel() override
    {
        if (list)
            list->listener = nullptr;
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() || !list ? 0 : list->Count();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!list || !index.isValid() || index.row() >= list->Count())
            return QVariant();
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return qs(list->lines()[size_t(index.row())]);
        return QVariant();
    }
    void changed(TStringsChange what, int index)
    {
        if (beforeChange)
            beforeChange();
        ++*guard;
        switch (what) {
        case TStringsChange::Inserted:
            beginInsertRows(QModelIndex(), index, index);
            endInsertRows();
            break;
        case TStringsChange::Deleted:
            // The list has already dropped the row; tell the view in one go.
            beginRemoveRows(QModelIndex(), index, index);
            endRemoveRows();
            break;
        case TStringsChange::Changed:
            emit dataChanged(this->index(index), this->index(index));
            break;
        case TStringsChange::Reset:
            beginResetModel();
            endResetModel();
            break;
        }
        --*guard;
        if (afterChange)
            afterChange(what, index);
    }
    TStrings *list;
    int *guard;
    // Around each change the view is told of.
    std::function<void()> beforeChange;
    std::function<void(TStringsChange, int index)> afterChange;
};

// ================================================================== TButton
TButton::TButton(TControl *parent, const std::string &name) : TControl(parent, name)
{
    auto *b = new QPushButton(parentWidget());
    b->setAutoDefault(false);
    setWidget(b, 75, 25);
    QObject::connect(b, &QPushButton::clicked, b, [this] { Click(); });
}

TButton::~TButton() = default;

void TButton::Click()
{
    if (modalResult_ != mrNone)
        if (TForm *f = ParentForm())
            f->setModalResult(modalResult_);
    runClick();
}

void TButton::setDefault(bool b)
{
    default_ = b;
    static_cast<QPushButton *>(widget())->setDefault(b);
}

void TButton::setTextValue(const std::string &s)
{
    caption_ = s;
    static_cast<QPushButton *>(widget())->setText(qs(s));
}

std::string TButton::lookStyle() const
{
    return lookRule(colorRules(*this, false, true, clBtnFace));
}

// ================================================================== TSpeedButton
TSpeedButton::TSpeedButton(TControl *parent, const std::string &name) : TControl(parent, name)
{
    auto *b = new QToolButton(parentWidget());
    b->setCheckable(true);
    b->setFocusPolicy(Qt::NoFocus);
    setWidget(b, 23, 22);
    QObject::connect(b, &QToolButton::clicked, b, [this] { Click(); });
}

void TSpeedButton::showDown()
{
    auto *b = static_cast<QToolButton *>(widget());
    QSignalBlocker block(b);
    b->setChecked(down_);
}

void TSpeedButton::setDown(bool b)
{
    if (groupIndex_ == 0)
        b = false;
    if (b == down_) {
        showDown();
        return;
    }
    if (down_ && !allowAllUp_ && !b) {
        // A latched button of a group without AllowAllUp comes up only when another goes down.
        showDown();
        return;
    }
    down_ = b;
    showDown();
    if (b && parent_)
        for (TControl *c : parent_->Controls())
            if (auto *o = dynamic_cast<TSpeedButton *>(c); o && o != this && o->groupIndex_ == groupIndex_ && o->down_) {
                o->down_ = false;
                o->showDown();
            }
}

void TSpeedButton::Click()
{
    if (groupIndex_ != 0) {
        if (down_) {
            if (allowAllUp_)
                setDown(false);
        } else {
            setDown(true);
        }
    }
    showDown();
    runClick();
}

void TSpeedButton::setFlat(bool b)
{
    flat_ = b;
    static_cast<QToolButton *>(widget())->setAutoRaise(b);
}

void TSpeedButton::setTextValue(const std::string &s)
{
    caption_ = s;
    static_cast<QToolButton *>(widget())->setText(qs(s));
}

std::string TSpeedButton::lookStyle() const
{
    return lookRule(colorRules(*this, false, true, clBtnFace));
}

// ================================================================== TCheckBox
TCheckBox::TCheckBox(TControl *parent, const std::string &name) : TControl(parent, name)
{
    auto *b = new QCheckBox(parentWidget());
    setWidget(b, 97, 17);
    QObject::connect(b, &QCheckBox::clicked, b, [this] { userToggled(); });
}

void TCheckBox::showState()
{
    auto *b = static_cast<QCheckBox *>(widget());
    QSignalBlocker block(b);
    b->setTristate(allowGrayed_ || state_ == cbGrayed);
    b->setCheckState(state_ == cbChecked ? Qt::Checked : state_ == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

void TCheckBox::setState(TCheckBoxState s)
{
    if (s == state_)
        return;
    state_ = s;
    showState();
    runClick();
}

void TCheckBox::setChecked(bool b)
{
    setState(b ? cbChecked : cbUnchecked);
}

void TCheckBox::userToggled()
{
    TCheckBoxState next = cbChecked;
    switch (state_) {
    case cbUnchecked: next = allowGrayed_ ? cbGrayed : cbChecked; break;
    case cbChecked: next = cbUnchecked; break;
    case cbGrayed: next = cbChecked; break;
    }
    state_ = next;
    showState();
    runClick();
}

void TCheckBox::Click()
{
    userToggled();
}

void TCheckBox::setAlignment(TAlignment a)
{
    alignment_ = a;
    widget()->setLayoutDirection(a == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TCheckBox::setTextValue(const std::string &s)
{
    caption_ = s;
    static_cast<QCheckBox *>(widget())->setText(qs(s));
}

std::string TCheckBox::lookStyle() const
{
    return lookRule(colorRules(*this, true, true, clBtnFace));
}

// ================================================================== TRadioButton
TRadioButton::TRadioButton(TControl *parent, const std::string &name) : TControl(parent, name)
{
    auto *b = new QRadioButton(parentWidget());
    b->setAutoExclusive(false);
    setWidget(b, 113, 17);
    QObject::connect(b, &QRadioButton::clicked, b, [this] { Click(); });
}

TRadioButton::~TRadioButton() = default;

std::vector<TRadioButton *> TRadioButton::group() const
{
    std::vector<TRadioButton *> out;
    if (!groupName_.empty()) {
        // Same group name anywhere in the window.
        TControl *root = ParentForm();
        if (!root)
            root = parent_;
        std::vector<TControl *> stack;
        if (root)
            stack.push_back(root);
        while (!stack.empty()) {
            TControl *c = stack.back();
            stack.pop_back();
            if (auto *r = dynamic_cast<TRadioButton *>(c); r && r != this && r->groupName_ == groupName_)
                out.push_back(r);
            for (TControl *ch : c->Controls())
                stack.push_back(ch);
        }
        return out;
    }
    if (parent_)
        for (TControl *c : parent_->Controls())
            if (auto *r = dynamic_cast<TRadioButton *>(c); r && r != this && r->groupName_.empty())
                out.push_back(r);
    return out;
}

void TRadioButton::uncheckQuietly()
{
    checked_ = false;
    auto *b = static_cast<QRadioButton *>(widget());
    QSignalBlocker block(b);
    b->setChecked(false);
}

void TRadioButton::setChecked(bool v)
{
    auto *b = static_cast<QRadioButton *>(widget());
    if (v == checked_) {
        QSignalBlocker block(b);
        b->setChecked(v);
        return;
    }
    checked_ = v;
    {
        QSignalBlocker block(b);
        b->setChecked(v);
    }
    if (!v)
        return;
    for (TRadioButton *o : group())
        if (o->checked_)
            o->uncheckQuietly();
    runClick();
}

void TRadioButton::Click()
{
    setChecked(true);
}

void TRadioButton::setTextValue(const std::string &s)
{
    caption_ = s;
    static_cast<QRadioButton *>(widget())->setText(qs(s));
}

std::string TRadioButton::lookStyle() const
{
    return lookRule(colorRules(*this, true, true, clBtnFace));
}

// ================================================================== TLabel
namespace {
// Labels that size themselves measure their captions; many windows repeat the same captions in
// the same fonts (six arpeggiator windows alike), and shaping a text is the dear part.
struct TextMeasure {
    QString family, text;  // text empty: the line height
    qreal points;
    int pixels, weight, flags;
    bool operator==(const TextMeasure &) const = default;
};

size_t qHash(const TextMeasure &m, size_t seed = 0)
{
    return qHashMulti(seed, m.family, m.text, m.points, m.pixels, m.weight, m.flags);
}

TextMeasure textMeasureOf(const QFont &f, const QString &text)
{
    return {f.family(), text, f.pointSizeF(), f.pixelSize(), int(f.weight()),
            f.italic() | f.underline() << 1 | f.strikeOut() << 2 | int(f.stretch()) << 3};
}

QHash<TextMeasure, int> &textMeasures()
{
    static QHash<TextMeasure, int> cache;
    return cache;
}
}  // namespace

int textWidth(const QFont &f, const QString &text)
{
    if (text.isEmpty())
        return 0;
    const TextMeasure key = textMeasureOf(f, text);
    auto it = textMeasures().constFind(key);
    if (it != textMeasures().constEnd())
        return *it;
    const int w = QFontMetrics(f).horizontalAdvance(text);
    textMeasures().insert(key, w);
    return w;
}

int textHeight(const QFont &f)
{
    const TextMeasure key = textMeasureOf(f, QString());
    auto it = textMeasures().constFind(key);
    if (it != textMeasures().constEnd())
        return *it;
    const int h = QFontMetrics(f).height();
    textMeasures().insert(key, h);
    return h;
}

// Keeps what the auto size is to be worked out from (caption and font as they were when the size
// would have been taken) until it is needed, and settles it when first polished.
class TLabelWidget : public QLabel {
public:
    TLabelWidget(TLabel *owner, QWidget *parent) : QLabel(parent), owner_(owner) {}
    bool event(QEvent *e) override
    {
        if (owner_ && e->type() == QEvent::Polish)
            owner_->settle();
        return QLabel::event(e);
    }
    TLabel *owner_;
    QString measureText;
    QFont measureFont;
};

static TLabelWidget *labelOf(const TLabel *l)
{
    return static_cast<TLabelWidget *>(l->widget());
}

TLabel::TLabel(TControl *parent, const std::string &name) : TControl(parent, name)
{
    auto *l = new TLabelWidget(this, parentWidget());
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(l, 32, 13);
}

TLabel::~TLabel()
{
    if (auto *l = labelOf(this))
        l->owner_ = nullptr;
}

void TLabel::setTextValue(const std::string &s)
{
    if (s == caption_ && !caption_.empty())
        return;
    caption_ = s;
    labelOf(this)->setText(qs(StripHotkey(s)));
    adjust();
}

void TLabel::adjust()
{
    if (!autoSize_)
        return;
    auto *l = labelOf(this);
    if (wordWrap_) {
        settle();  // the wrap width is the one the last size left
        int w = l->width();
        l->resize(w, l->heightForWidth(w));
        return;
    }
    l->measureText = l->text();
    l->measureFont = l->font();
    sizePending_ = true;
    if (l->testAttribute(Qt::WA_WState_Polished))
        settleSize();
}

void TLabel::settleSize()
{
    sizePending_ = false;
    auto *l = labelOf(this);
    const QString &t = l->measureText;
    int w = 0;
    for (const QString &line : t.split('\n'))
        w = std::max(w, textWidth(l->measureFont, line));
    const int lines = int(t.count('\n')) + 1;
    l->resize(std::max(1, w), textHeight(l->measureFont) * lines);
}

void TLabel::setBounds(int l, int t, int w, int h)
{
    sizePending_ = false;  // a size given wins over one still to be measured
    TControl::setBounds(l, t, w, h);
    if (autoSize_ && wordWrap_)
        adjust();
}

void TLabel::fontChanged()
{
    TControl::fontChanged();
    adjust();
}

void TLabel::setTransparent(bool b)
{
    transparent_ = b;
    applyLook();
}

void TLabel::setAutoSize(bool b)
{
    autoSize_ = b;
    adjust();
}

static Qt::Alignment hAlign(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

void TLabel::setAlignment(TAlignment a)
{
    alignment_ = a;
    setLayout(layout_);
}

void TLabel::setLayout(TTextLayout l)
{
    layout_ = l;
    Qt::Alignment v = l == tlCenter ? Qt::AlignVCenter : l == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
    labelOf(this)->setAlignment(hAlign(alignment_) | v);
}

void TLabel::setWordWrap(bool b)
{
    wordWrap_ = b;
    labelOf(this)->setWordWrap(b);
    adjust();
}

std::string TLabel::lookStyle() const
{
    std::string r = colorRules(*this, !transparent_, true, clBtnFace);
    if (transparent_)
        r += "background: transparent;";
    return lookRule(r);
}

// ================================================================== TEdit
TEdit::TEdit(TControl *parent, const std::string &name) : TControl(parent, name)
{
    setDefaultColor(clWindow);
    auto *e = new QLineEdit(parentWidget());
    setWidget(e, 121, 21);
    QObject::connect(e, &QLineEdit::textChanged, e, [this] {
        if (OnChange)
            OnChange(this);
    });
    QObject::connect(e, &QLineEdit::textEdited, e, [this] { textEdited(); });
}

void TEdit::textEdited()
{
    modified_ = true;
}

std::string TEdit::getText() const
{
    return ss(static_cast<QLineEdit *>(widget())->text());
}

void setLineText(QLineEdit *e, const std::string &s)
{
    QString q = qs(s);
    if (q != e->text())
        e->setText(q);
}

int lineSelStart(const QLineEdit *e)
{
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void setLineSelStart(QLineEdit *e, int i)
{
    e->setCursorPosition(std::clamp(i, 0, int(e->text().size())));
}

void setLineSelLength(QLineEdit *e, int n)
{
    int start = lineSelStart(e);
    e->setSelection(start, std::clamp(n, 0, int(e->text().size()) - start));
}

void TEdit::setTextValue(const std::string &s)
{
    setLineText(static_cast<QLineEdit *>(widget()), s);
}

bool TEdit::ReadOnly() const
{
    return static_cast<QLineEdit *>(widget())->isReadOnly();
}

void TEdit::setReadOnly(bool b)
{
    static_cast<QLineEdit *>(widget())->setReadOnly(b);
}

void TEdit::setMaxLength(int n)
{
    maxLength_ = std::max(0, n);
    static_cast<QLineEdit *>(widget())->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

int TEdit::SelStart() const
{
    return lineSelStart(static_cast<QLineEdit *>(widget()));
}

void TEdit::setSelStart(int i)
{
    setLineSelStart(static_cast<QLineEdit *>(widget()), i);
}

int TEdit::SelLength() const
{
    return int(static_cast<QLineEdit *>(widget())->selectedText().size());
}

void TEdit::setSelLength(int n)
{
    setLineSelLength(static_cast<QLineEdit *>(widget()), n);
}

std::string TEdit::SelText() const
{
    return ss(static_cast<QLineEdit *>(widget())->selectedText());
}

void TEdit::setSelText(const std::string &s)
{
    static_cast<QLineEdit *>(widget())->insert(qs(s));
}

void TEdit::SelectAll()
{
    static_cast<QLineEdit *>(widget())->selectAll();
}

void TEdit::setPasswordChar(char c)
{
    passwordChar_ = c;
    static_cast<QLineEdit *>(widget())->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

void TEdit::setAlignment(TAlignment a)
{
    alignment_ = a;
    static_cast<QLineEdit *>(widget())->setAlignment(hAlign(a) | Qt::AlignVCenter);
}

void TEdit::CopyToClipboard()
{
    if (SelLength() > 0)
        clipboard().setAsText(SelText());
}

void TEdit::CutToClipboard()
{
    if (SelLength() > 0 && !ReadOnly()) {
        clipboard().setAsText(SelText());
        setSelText("");
    }
}

void TEdit::PasteFromClipboard()
{
    if (!ReadOnly())
        setSelText(clipboard().AsText());
}

std::string TEdit::lookStyle() const
{
    return lookRule(colorRules(*this, true, true, clWindow));
}

// ================================================================== TMemo
TMemo::TMemo(TControl *parent, const std::string &name) : TControl(parent, name)
{
    setDefaultColor(clWindow);
    auto *e = new QPlainTextEdit(parentWidget());
    setWidget(e, 185, 89);
    bridge_->watch(e->viewport(), true);
    lines_.listener = [this](TStringsChange what, int index) {
        if (syncing_)
            return;
        auto *ed = static_cast<QPlainTextEdit *>(widget());
        syncing_ = true;
        if (what == TStringsChange::Inserted && index == lines_.Count() - 1 && index > 0) {
            // Appending is the common case (logs, pasted lists): add one paragraph.
            ed->appendPlainText(qs(lines_.Strings(index)));
        } else {
            ed->setPlainText(qs(lines_.Text()));
        }
        syncing_ = false;
        if (OnChange)
            OnChange(this);
    };
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [this] { widgetTextChanged(); });
    setWordWrap(true);
}

TMemo::~TMemo()
{
    lines_.listener = nullptr;
}

void TMemo::widgetTextChanged()
{
    if (syncing_)
        return;
    syncing_ = true;
    auto listener = std::move(lines_.listener);
    lines_.listener = nullptr;
    lines_.setText(ss(static_cast<QPlainTextEdit *>(widget())->toPlainText()));
    lines_.listener = std::move(listener);
    syncing_ = false;
    if (OnChange)
        OnChange(this);
}

TStrings &TMemo::Lines()
{
    return lines_;
}

std::string TMemo::getText() const
{
    return ss(static_cast<QPlainTextEdit *>(widget())->toPlainText());
}

void TMemo::setTextValue(const std::string &s)
{
    auto *e = static_cast<QPlainTextEdit *>(widget());
    QString q = qs(s);
    if (q == e->toPlainText())
        return;
    e->setPlainText(q);
}

bool TMemo::ReadOnly() const
{
    return static_cast<QPlainTextEdit *>(widget())->isReadOnly();
}

void TMemo::setReadOnly(bool b)
{
    static_cast<QPlainTextEdit *>(widget())->setReadOnly(b);
}

void TMemo::setWordWrap(bool b)
{
    wordWrap_ = b;
    static_cast<QPlainTextEdit *>(widget())->setLineWrapMode(b ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::setScrollBars(TScrollStyle s)
{
    scrollBars_ = s;
    auto *e = static_cast<QPlainTextEdit *>(widget());
    e->setHorizontalScrollBarPolicy(s == ssHorizontal || s == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    e->setVerticalScrollBarPolicy(s == ssVertical || s == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

int TMemo::SelStart() const
{
    return static_cast<QPlainTextEdit *>(widget())->textCursor().selectionStart();
}

void TMemo::setSelStart(int i)
{
    auto *e = static_cast<QPlainTextEdit *>(widget());
    QTextCursor c = e->textCursor();
    int n = e->document()->characterCount() - 1;
    c.setPosition(std::clamp(i, 0, std::max(0, n)));
    e->setTextCursor(c);
}

int TMemo::SelLength() const
{
    QTextCursor c = static_cast<QPlainTextEdit *>(widget())->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TMemo::setSelLength(int n)
{
    auto *e = static_cast<QPlainTextEdit *>(widget());
    QTextCursor c = e->textCursor();
    int start = c.selectionStart();
    int max = e->document()->characterCount() - 1;
    c.setPosition(start);
    c.setPosition(std::clamp(start + n, start, std::max(start, max)), QTextCursor::KeepAnchor);
    e->setTextCursor(c);
}

std::string TMemo::SelText() const
{
    QString t = static_cast<QPlainTextEdit *>(widget())->textCursor().selectedText();
    t.replace(QChar(0x2029), QChar('\n'));
    return ss(t);
}

void TMemo::setSelText(const std::string &s)
{
    static_cast<QPlainTextEdit *>(widget())->insertPlainText(qs(s));
}

void TMemo::SelectAll()
{
    static_cast<QPlainTextEdit *>(widget())->selectAll();
}

void TMemo::CopyToClipboard()
{
    if (SelLength() > 0)
        clipboard().setAsText(SelText());
}

void TMemo::CutToClipboard()
{
    if (SelLength() > 0 && !ReadOnly()) {
        clipboard().setAsText(SelText());
        setSelText("");
    }
}

void TMemo::PasteFromClipboard()
{
    if (!ReadOnly())
        setSelText(clipboard().AsText());
}

int TMemo::FindText(const std::string &what, int start, int length, bool matchCase) const
{
    QString text = static_cast<QPlainTextEdit *>(widget())->toPlainText();
    QString w = qs(what);
    if (w.isEmpty() || start < 0 || start > text.size())
        return -1;
    int end = length < 0 ? int(text.size()) : std::min(int(text.size()), start + length);
    int i = int(text.indexOf(w, start, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive));
    if (i < 0 || i + w.size() > end)
        return -1;
    return i;
}

void TMemo::ScrollToCaret()
{
    static_cast<QPlainTextEdit *>(widget())->ensureCursorVisible();
}

std::string TMemo::lookStyle() const
{
    return lookRule(colorRules(*this, true, true, clWindow));
}

// ================================================================== TListBox
namespace {
class ListDelegate : public QStyledItemDelegate {
public:
    ListDelegate(TListBox *lb, QObject *parent) : QStyledItemDelegate(parent), lb(lb) {}
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        if (lb->Style() == lbStandard || !lb->OnDrawItem) {
            QStyledItemDelegate::paint(p, opt, index);
            return;
        }
        QRect r = opt.rect;
        lb->drawItem(*p, index.row(), Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1),
                     opt.state & QStyle::State_Selected, opt.state & QStyle::State_HasFocus);
    }
    QSize sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(opt, index);
        if (lb->Style() != lbStandard)
            s.setHeight(lb->ItemHeight());
        return s;
    }
    TListBox *lb;
};
}

TListBox::TListBox(TControl *parent, const std::string &name) : TControl(parent, name)
{
    setDefaultColor(clWindow);
    auto *v = new QListView(parentWidget());
    v->setUniformItemSizes(true);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    model_ = new StringsModel(&items_, &fromCode_, v);
    v->setModel(model_);
    v->setItemDelegate(new ListDelegate(this, v));
    setWidget(v, 121, 97);
    bridge_->watch(v->viewport(), true);
    QObject::connect(v->selectionModel(), &QItemSelectionModel::currentChanged, v, [this] { userSelected(); });
    QObject::connect(v, &QListView::clicked, v, [this] { userClicked(); });
    itemHeight_ = QFontMetrics(v->font()).height() + 2;
}

TListBox::~TListBox()
{
    items_.listener = nullptr;
    if (model_)
        model_->list = nullptr;
}

void TListBox::userSelected()
{
    // Keyboard moves select and click at once; mouse clicks come through clicked().
    if (fromCode_ > 0 || mouseDown_)
        return;
    runClick();
}

void TListBox::userClicked()
{
    if (fromCode_ > 0)
        return;
    runClick();
}

int TListBox::ItemIndex() const
{
    auto *v = static_cast<QListView *>(widget());
    QModelIndex i = v->currentIndex();
    if (!i.isValid())
        return -1;
    if (!multiSelect_ && !v->selectionModel()->isSelected(i))
        return -1;
    return i.row();
}

void TListBox::setItemIndex(int i)
{
    auto *v = static_cast<QListView *>(widget());
    ++fromCode_;
    if (i < 0 || i >= items_.Count()) {
        if (!multiSelect_)
            v->selectionModel()->clearSelection();
        v->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        QModelIndex idx = model_->index(i);
        v->selectionModel()->setCurrentIndex(
            idx, multiSelect_ ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
        v->scrollTo(idx);
    }
    --fromCode_;
}

bool TListBox::Selected(int i) const
{
    if (i < 0 || i >= items_.Count())
        return false;
    return static_cast<QListView *>(widget())->selectionModel()->isSelected(model_->index(i));
}

void TListBox::setSelected(int i, bool b)
{
    if (i < 0 || i >= items_.Count())
        return;
    auto *v = static_cast<QListView *>(widget());
    ++fromCode_;
    QModelIndex idx = model_->index(i);
    if (multiSelect_) {
        v->selectionModel()->select(idx, b ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    } else if (b) {
        v->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
    } else {
        v->selectionModel()->select(idx, QItemSelectionModel::Deselect);
    }
    --fromCode_;
}

int TListBox::SelCount() const
{
    if (!multiSelect_)
        return ItemIndex() >= 0 ? 1 : 0;  // the original gives -1 here; a count is meant
    return int(static_cast<QListView *>(widget())->selectionModel()->selectedRows().size());
}

void TListBox::setMultiSelect(bool b)
{
    multiSelect_ = b;
    static_cast<QListView *>(widget())->setSelectionMode(
        !b ? QAbstractItemView::SingleSelection
           : extendedSelect_ ? QAbstractItemView::ExtendedSelection : QAbstractItemView::MultiSelection);
}

void TListBox::setExtendedSelect(bool b)
{
    extendedSelect_ = b;
    setMultiSelect(multiSelect_);
}

void TListBox::ClearSelection()
{
    ++fromCode_;
    static_cast<QListView *>(widget())->selectionModel()->clearSelection();
    --fromCode_;
}

void TListBox::SelectAll()
{
    if (!multiSelect_)
        return;
    ++fromCode_;
    static_cast<QListView *>(widget())->selectAll();
    --fromCode_;
}

int TListBox::TopIndex() const
{
    auto *v = static_cast<QListView *>(widget());
    QModelIndex i = v->indexAt(QPoint(2, 1));
    return i.isValid() ? i.row() : 0;
}

void TListBox::setTopIndex(int i)
{
    if (i < 0 || i >= items_.Count())
        return;
    auto *v = static_cast<QListView *>(widget());
    v->scrollTo(model_->index(i), QAbstractItemView::PositionAtTop);
}

void TListBox::setItemHeight(int h)
{
    if (h < 1)
        return;
    itemHeight_ = h;
    auto *v = static_cast<QListView *>(widget());
    v->doItemsLayout();
}

void TListBox::setStyle(TListBoxStyle s)
{
    style_ = s;
    auto *v = static_cast<QListView *>(widget());
    v->setUniformItemSizes(s != lbOwnerDrawVariable);
    v->doItemsLayout();
    v->viewport()->update();
}

void TListBox::setSorted(bool b)
{
    sorted_ = b;
    if (b)
        sortItems(items_);
}

int TListBox::ItemAtPos(int x, int y, bool existing) const
{
    auto *v = static_cast<QListView *>(widget());
    QModelIndex i = v->indexAt(QPoint(x, y));
    if (i.isValid())
        return i.row();
    if (existing)
        return -1;
    return items_.Count();
}

TRect TListBox::ItemRect(int index) const
{
    if (index < 0 || index >= items_.Count())
        return TRect{};
    QRect r = static_cast<QListView *>(widget())->visualRect(model_->index(index));
    return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void TListBox::drawItem(QPainter &p, int index, const TRect &r, bool selected, bool)
{
    canvas_.beginPaint(&p);
    canvas_.Font() = font_;
    // System colours are the skin's: a list left at its default colour has the skin's base
    // under it, and its rows stay readable on that.
    const QWidget *w = widget();
    canvas_.Brush().setStyle(bsSolid);
    canvas_.Brush().setColor(skinColor(selected ? clHighlight : color_, w));
    if (selected)
        canvas_.Font().setColor(skinColor(clHighlightText, w));
    else if (font_.Color() == clWindowText)
        canvas_.Font().setColor(skinColor(clWindowText, w));
    canvas_.setTextBackground(canvas_.Brush().Color());
    p.save();
    OnDrawItem(this, index, r, canvas_);
    p.restore();
    canvas_.endPaint();
}

std::string TListBox::getText() const
{
    return items_.Strings(ItemIndex());
}

void TListBox::setTextValue(const std::string &s)
{
    setItemIndex(items_.IndexOf(s));
}

std::string TListBox::lookStyle() const
{
    return lookRule(colorRules(*this, true, true, clWindow));
}

// ================================================================== TComboBox
// An editable QComboBox costs a line edit, and a font or style change builds its drop-down list;
// most boxes sit in windows not yet on screen. So a box gets its font, its edit field and its
// colours when it is first polished (shown, grabbed or measured). Until then the Qt box is a plain list holding the
// current item as Qt moves it, and the text set by code is kept here, given up where Qt would have
// rewritten an edit field.
namespace {
// Tells its control when the list opens and closes, from a user's click or from code, and when
// it is first polished.
class DropComboBox : public QComboBox {
public:
    DropComboBox(TComboBox *box, QWidget *parent) : QComboBox(parent), box_(box) {}
    void showPopup() override
    {
        if (box_) {
            box_->complete();
            box_->droppingDown();
        }
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (box_)
            box_->closedUp();
    }
    bool event(QEvent *e) override
    {
        if (box_ && (e->type() == QEvent::Polish || e->type() == QEvent::Show))
            box_->complete();
        return QComboBox::event(e);
    }
    TComboBox *box_;
};

QComboBox *comboOf(const TComboBox *b)
{
    return static_cast<QComboBox *>(b->widget());
}
}  // namespace

void TComboBox::droppingDown()
{
    if (OnDropDown)
        OnDropDown(this);
}

void TComboBox::closedUp()
{
    if (OnCloseUp)
        OnCloseUp(this);
}

TComboBox::TComboBox(TControl *parent, const std::string &name) : TControl(parent, name)
{
    setDefaultColor(clWindow);
    auto *c = new DropComboBox(this, parentWidget());
    c->setInsertPolicy(QComboBox::NoInsert);
    model_ = new StringsModel(&items_, &fromCode_, c);
    model_->beforeChange = [this] {
        indexBefore_ = comboOf(this)->currentIndex();
        changingItems_ = true;
    };
    model_->afterChange = [this](TStringsChange what, int index) {
        changingItems_ = false;
        itemsChanged(what, index);
    };
    c->setModel(model_);
    // An item made current, other than by a change of the list, takes the edit field's text.
    QObject::connect(c, &QComboBox::currentIndexChanged, c, [this] {
        if (!changingItems_)
            keepsText_ = false;
    });
    setWidget(c, 145, 21);
    setStyle(csDropDown);
    c->setMaxVisibleItems(dropDownCount_);
    QObject::connect(c, &QComboBox::activated, c, [this](int i) { userChose(i); });
}

TComboBox::~TComboBox()
{
    if (auto *c = dynamic_cast<DropComboBox *>(widget()))
        c->box_ = nullptr;
    items_.listener = nullptr;
    if (model_)
        model_->list = nullptr;
}

bool TComboBox::editableStyle() const
{
    return style_ == csDropDown || style_ == csSimple;
}

void TComboBox::complete()
{
    if (complete_)
        return;
    const QString text = editText();
    complete_ = true;
    keepsText_ = false;
    TControl::showFont();
    makeEditable();
    if (auto *e = comboOf(this)->lineEdit()) {
        ++fromCode_;
        e->setText(text);
        --fromCode_;
    }
    // Made while it is being polished: its colours cannot wait for that polish.
    applyLook(true);
}

void TComboBox::showFont()
{
    if (complete_)
        TControl::showFont();
}

void TComboBox::makeEditable()
{
    auto *c = comboOf(this);
    const bool editable = editableStyle();
    if (editable == c->isEditable())
        return;
    ++fromCode_;
    c->setEditable(editable);
    if (editable && c->lineEdit()) {
        c->lineEdit()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
        QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [this] { userTyped(); });
        bridge_->watch(c->lineEdit());
    }
    --fromCode_;
}

QString TComboBox::editText() const
{
    if (!complete_ && keepsText_ && editableStyle())
        return keptText_;
    return comboOf(this)->currentText();
}

void TComboBox::keepText(const QString &s)
{
    keptText_ = s.left(maxLength_ > 0 ? maxLength_ : 32767);
    keepsText_ = true;
}

// Where an edit field would have taken the current item's text again as the list changed.
void TComboBox::itemsChanged(TStringsChange what, int index)
{
    if (complete_ || !keepsText_)
        return;
    const int now = comboOf(this)->currentIndex();
    bool rewritten = false;
    switch (what) {
    case TStringsChange::Inserted: rewritten = indexBefore_ < 0 && now >= 0; break;   // the first item
    case TStringsChange::Deleted: rewritten = indexBefore_ >= index; break;           // it or one above
    case TStringsChange::Changed: rewritten = index == now; break;
    case TStringsChange::Reset: rewritten = true; break;
    }
    if (rewritten)
        keepsText_ = false;
}

void TComboBox::userChose(int index)
{
    if (fromCode_ > 0)
        return;
    (void)index;
    runClick();
    if (OnSelect)
        OnSelect(this);
    else if (OnChange)
        OnChange(this);
}

void TComboBox::userTyped()
{
    if (fromCode_ > 0)
        return;
    if (OnChange)
        OnChange(this);
}

int TComboBox::ItemIndex() const
{
    auto *c = comboOf(this);
    int i = c->currentIndex();
    if (i >= 0 && editableStyle() && editText() != c->itemText(i))
        return -1;
    return i;
}

void TComboBox::setItemIndex(int i)
{
    auto *c = comboOf(this);
    if (i < -1 || i >= items_.Count())
        i = -1;
    ++fromCode_;
    c->setCurrentIndex(i);
    keepsText_ = false;
    if (i < 0 && c->isEditable())
        c->setEditText(QString());
    --fromCode_;
}

void TComboBox::setStyle(TComboBoxStyle s)
{
    if (!complete_ && editableStyle() && !(s == csDropDown || s == csSimple))
        keepsText_ = false;  // the edit field and its text go
    style_ = s;
    if (complete_)
        makeEditable();
}

void TComboBox::setDropDownCount(int n)
{
    dropDownCount_ = std::max(1, n);
    comboOf(this)->setMaxVisibleItems(dropDownCount_);
}

void TComboBox::setSorted(bool b)
{
    sorted_ = b;
    if (!b || items_.Count() < 2)
        return;
    std::string text = Text();
    sortItems(items_);
    setTextValue(text);
}

void TComboBox::setMaxLength(int n)
{
    maxLength_ = std::max(0, n);
    auto *c = comboOf(this);
    if (c->lineEdit())
        c->lineEdit()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
    else if (keepsText_)
        keepText(keptText_);
}

bool TComboBox::DroppedDown() const
{
    // The list is made with the box's edit field: a box not yet complete shows no list.
    return complete_ && comboOf(this)->view()->isVisible();
}

void TComboBox::setDroppedDown(bool b)
{
    auto *c = comboOf(this);
    if (b)
        c->showPopup();
    else
        c->hidePopup();
}

void TComboBox::Clear()
{
    items_.Clear();
    setItemIndex(-1);
}

std::string TComboBox::getText() const
{
    return ss(editText());
}

void TComboBox::setTextValue(const std::string &s)
{
    auto *c = comboOf(this);
    ++fromCode_;
    if (editableStyle()) {
        int i = items_.IndexOf(s);
        if (i >= 0 && items_.Strings(i) == s)
            c->setCurrentIndex(i);
        if (c->isEditable())
            c->setEditText(qs(s));
        else
            keepText(qs(s));
    } else {
        c->setCurrentIndex(items_.IndexOf(s));
    }
    --fromCode_;
}

std::string TComboBox::lookStyle() const
{
    // A style change builds the drop-down list too: the colours wait for the rest.
    if (!complete_)
        return std::string();
    return lookRule(colorRules(*this, true, true, clWindow));
}

// ================================================================== TGroupBox
TGroupBox::TGroupBox(TControl *parent, const std::string &name) : TControl(parent, name)
{
    auto *g = new QGroupBox(parentWidget());
    setWidget(g, 185, 105);
}

TRect TGroupBox::alignRect() const
{
    // Below the caption, inside the frame.
    QFontMetrics fm(widget()->font());
    return Rect(2, fm.height() + 2, std::max(2, Width() - 2), std::max(fm.height() + 2, Height() - 2));
}

void TGroupBox::setTextValue(const std::string &s)
{
    caption_ = s;
    static_cast<QGroupBox *>(widget())->setTitle(qs(s));
}

std::string TGroupBox::lookStyle() const
{
    return lookRule(colorRules(*this, true, true, clBtnFace));
}

// ================================================================== TPanel, TBevel, TShape
namespace {
template <class T>
class PaintedWidget : public QWidget {
public:
    PaintedWidget(T *owner, QWidget *parent) : QWidget(parent), owner(owner) {}
    T *owner;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (owner)
            owner->paint(p);
    }
};

void bevelRect(QPainter &p, QRect r, QColor tl, QColor br)
{
    p.setPen(tl);
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(br);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}
}

TPanel::TPanel(TControl *parent, const std::string &name) : TControl(parent, name)
{
    auto *w = new PaintedWidget<TPanel>(this, parentWidget());
    w->setAttribute(Qt::WA_StyledBackground, true);
    setWidget(w, 185, 41);
}

void TPanel::paint(QPainter &p)
{
    QWidget *w = widget();
    QStyleOption opt;
    opt.initFrom(w);
    w->style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, w);
    QRect r = w->rect();
    if (!defaultColor())
        p.fillRect(r, toQColor(color_));
    QColor light = toQColor(clBtnHighlight), dark = toQColor(clBtnShadow);
    auto bevel = [&](TPanelBevel b) {
        if (b == bvNone)
            return;
        for (int i = 0; i < bevelWidth_; ++i) {
            if (b == bvRaised)
                bevelRect(p, r, light, dark);
            else if (b == bvLowered)
                bevelRect(p, r, dark, light);
            r.adjust(1, 1, -1, -1);
        }
    };
    bevel(bevelOuter_);
    bevel(bevelInner_);
    if (!caption_.empty()) {
        p.setFont(font_.toQFont());
        p.setPen(font_.Color() == clWindowText ? w->palette().color(QPalette::WindowText) : toQColor(font_.Color()));
        p.drawText(r.adjusted(2, 0, -2, 0), int(hAlign(alignment_) | Qt::AlignVCenter), qs(StripHotkey(caption_)));
    }
}

void TPanel::setBevelOuter(TPanelBevel b) { bevelOuter_ = b; Invalidate(); }
void TPanel::setBevelInner(TPanelBevel b) { bevelInner_ = b; Invalidate(); }
void TPanel::setBevelWidth(int w) { bevelWidth_ = std::max(1, w); Invalidate(); }
void TPanel::setAlignment(TAlignment a) { alignment_ = a; Invalidate(); }
void TPanel::setColor(TColor c) { TControl::setColor(c); Invalidate(); }
void TPanel::setTextValue(const std::string &s) { caption_ = s; Invalidate(); }

TBevel::TBevel(TControl *parent, const std::string &name) : TControl(parent, name)
{
    auto *w = new PaintedWidget<TBevel>(this, parentWidget());
    w->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setWidget(w, 50, 50);
}

void TBevel::paint(QPainter &p)
{
    QRect r = widget()->rect();
    QColor light = toQColor(clBtnHighlight), dark = toQColor(clBtnShadow);
    QColor a = style_ == bsLowered ? dark : light, b = style_ == bsLowered ? light : dark;
    switch (shape_) {
    case bsBox: bevelRect(p, r, a, b); break;
    case bsFrame:
        bevelRect(p, r.adjusted(0, 0, -1, -1), a, a);
        bevelRect(p, r.adjusted(1, 1, 0, 0), b, b);
        break;
    case bsTopLine:
        p.setPen(a); p.drawLine(r.left(), 0, r.right(), 0);
        p.setPen(b); p.drawLine(r.left(), 1, r.right(), 1);
        break;
    case bsBottomLine:
        p.setPen(a); p.drawLine(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
        p.setPen(b); p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        break;
    case bsLeftLine:
        p.setPen(a); p.drawLine(0, r.top(), 0, r.bottom());
        p.setPen(b); p.drawLine(1, r.top(), 1, r.bottom());
        break;
    case bsRightLine:
        p.setPen(a); p.drawLine(r.right() - 1, r.top(), r.right() - 1, r.bottom());
        p.setPen(b); p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        break;
    case bsSpacer: break;
    }
}

void TBevel::setShape(TBevelShape s) { shape_ = s; Invalidate(); }
void TBevel::setStyle(TBevelStyle s) { style_ = s; Invalidate(); }

TShape::TShape(TControl *parent, const std::string &name) : TControl(parent, name)
{
    auto *w = new PaintedWidget<TShape>(this, parentWidget());
    setWidget(w, 65, 65);
    brush_.OnChange = [this] { Invalidate(); };
    pen_.OnChange = [this] { Invalidate(); };
}

void TShape::paint(QPainter &p)
{
    TCanvas c;
    c.beginPaint(&p);
    c.Brush().setColor(brush_.Color());
    c.Brush().setStyle(brush_.Style());
    c.Pen().setColor(pen_.Color());
    c.Pen().setWidth(pen_.Width());
    c.Pen().setStyle(pen_.Style());
    int w = Width(), h = Height();
    int pw = pen_.Width();
    int x = pw / 2, y = pw / 2;
    int ww = w - pw + 1, hh = h - pw + 1;
    if (pw == 0) {
        ww--;
        hh--;
    }
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        int s = std::min(ww, hh);
        x += (ww - s) / 2;
        y += (hh - s) / 2;
        ww = hh = s;
    }
    switch (shape_) {
    case stRectangle:
    case stSquare: c.Rectangle(x, y, x + ww, y + hh); break;
    case stRoundRect:
    case stRoundSquare: {
        int r = std::min(ww, hh) / 4;
        c.RoundRect(x, y, x + ww, y + hh, r, r);
        break;
    }
    case stEllipse:
    case stCircle: c.Ellipse(x, y, x + ww, y + hh); break;
    }
    c.endPaint();
}

void TShape::setShape(TShapeType s) { shape_ = s; Invalidate(); }

// ================================================================== TImage
TImage::TImage(TControl *parent, const std::string &name) : TControl(parent, name)
{
    auto *w = new PaintedWidget<TImage>(this, parentWidget());
    setWidget(w, 105, 105);
    canvas_.OnDrawn = [this] { Invalidate(); };
}

TImage::~TImage()
{
    canvas_.flush();
}

void TImage::ensurePicture()
{
    if (!picture_ || picture_->isNull()) {
        canvas_.flush();
        picture_ = std::make_unique<QImage>(std::max(1, Width()), std::max(1, Height()), QImage::Format_RGB32);
        picture_->fill(Qt::white);
        canvas_.setImage(picture_.get());
    }
}

bool TImage::LoadFromFile(const std::string &path)
{
    QImageReader r(qs(path));
    QImage img = r.read();
    if (img.isNull())
        return false;
    setPicture(img);
    return true;
}

void TImage::setPicture(const QImage &img)
{
    canvas_.flush();
    picture_ = std::make_unique<QImage>(img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    canvas_.setImage(picture_.get());
    Invalidate();
}

const QImage &TImage::picture() const
{
    static const QImage empty;
    if (picture_) {
        const_cast<TCanvas &>(canvas_).flush();
        return *picture_;
    }
    return empty;
}

TCanvas &TImage::Canvas()
{
    ensurePicture();
    return canvas_;
}

void TImage::setStretch(bool b) { stretch_ = b; Invalidate(); }
void TImage::setCenter(bool b) { center_ = b; Invalidate(); }
void TImage::setTransparent(bool b) { transparent_ = b; Invalidate(); }

void TImage::paint(QPainter &p)
{
    if (!picture_)
        return;
    canvas_.flush();
    QRect r = widget()->rect();
    if (stretch_) {
        p.drawImage(r, *picture_);
    } else if (center_) {
        p.drawImage((r.width() - picture_->width()) / 2, (r.height() - picture_->height()) / 2, *picture_);
    } else {
        p.drawImage(0, 0, *picture_);
    }
}

// ================================================================== TRadioGroup
TRadioGroup::TRadioGroup(TControl *parent, const std::string &name) : TControl(parent, name)
{
    auto *g = new QGroupBox(parentWidget());
    setWidget(g, 185, 105);
    items_.listener = [this](TStringsChange, int) { rebuild(); };
}

TRadioGroup::~TRadioGroup()
{
    items_.listener = nullptr;
}

QWidget *TRadioGroup::button(int i) const
{
    if (i < 0 || i >= int(buttons_.size()))
        return nullptr;
    return buttons_[size_t(i)];
}

void TRadioGroup::rebuild()
{
    auto *g = static_cast<QGroupBox *>(widget());
    while (int(buttons_.size()) > items_.Count()) {
        delete buttons_.back();
        buttons_.pop_back();
    }
    while (int(buttons_.size()) < items_.Count()) {
        auto *b = new QRadioButton(g);
        b->setAutoExclusive(false);
        int index = int(buttons_.size());
        QObject::connect(b, &QRadioButton::clicked, b, [this, index] { buttonClicked(index); });
        b->setEnabled(true);
        b->show();
        buttons_.push_back(b);
    }
    for (int i = 0; i < items_.Count(); ++i)
        static_cast<QRadioButton *>(buttons_[size_t(i)])->setText(qs(items_.Strings(i)));
    if (itemIndex_ >= items_.Count())
        itemIndex_ = items_.Count() - 1;
    showChecked();
    arrange();
}

void TRadioGroup::showChecked()
{
    for (int i = 0; i < int(buttons_.size()); ++i) {
        auto *b = static_cast<QRadioButton *>(buttons_[size_t(i)]);
        QSignalBlocker block(b);
        b->setChecked(i == itemIndex_);
    }
}

void TRadioGroup::arrange()
{
    int n = int(buttons_.size());
    if (n == 0)
        return;
    int cols = std::max(1, columns_);
    int perCol = (n + cols - 1) / cols;
    QFontMetrics fm(widget()->font());
    // Only a group with a caption keeps a row for it: a bare one as low as a row of buttons
    // (the Grid's "Main / Acc / Acc2") would otherwise cut the circles off at the bottom.
    const bool titled = !static_cast<QGroupBox *>(widget())->title().isEmpty();
    int top = titled ? fm.height() + 2 : 2;
    int avail = std::max(1, Height() - top - (titled ? 4 : 2));
    int bh = std::max(1, avail / perCol);
    int bw = std::max(1, (Width() - 10) / cols);
    for (int i = 0; i < n; ++i) {
        int c = i / perCol, r = i % perCol;
        int h = std::min(bh, fm.height() + 6);
        buttons_[size_t(i)]->setGeometry(8 + c * bw, top + r * bh + (bh - h) / 2, bw - 2, h);
    }
}

void TRadioGroup::setBounds(int l, int t, int w, int h)
{
    TControl::setBounds(l, t, w, h);
    arrange();
}

void TRadioGroup::fontChanged()
{
    TControl::fontChanged();
    arrange();
}

void TRadioGroup::setColumns(int c)
{
    columns_ = std::clamp(c, 1, 16);
    arrange();
}

void TRadioGroup::setItemIndex(int i)
{
    if (i < -1)
        i = -1;
    if (i >= items_.Count())
        i = items_.Count() - 1;
    if (i == itemIndex_)
        return;
    itemIndex_ = i;
    showChecked();
    if (itemIndex_ >= 0)
        runClick();
}

void TRadioGroup::buttonClicked(int i)
{
    if (i == itemIndex_) {
        // A click on the chosen item keeps it chosen and runs nothing.
        auto *b = static_cast<QRadioButton *>(buttons_[size_t(i)]);
        QSignalBlocker block(b);
        b->setChecked(true);
        return;
    }
    setItemIndex(i);
}

void TRadioGroup::setTextValue(const std::string &s)
{
    caption_ = s;
    static_cast<QGroupBox *>(widget())->setTitle(qs(s));
    arrange();
}

std::string TRadioGroup::lookStyle() const
{
    std::string sheet = lookRule(colorRules(*this, true, true, clBtnFace));
    std::string text = lookRule(colorRules(*this, false, true, clBtnFace), " QRadioButton");
    if (!sheet.empty() && !text.empty())
        sheet += " " + text;
    return sheet;
}
