/*
 * Builds the settings dialog in code: five tab pages, OK and Cancel, all created in the
 * constructor and then loaded from Cfg by fill(). Check boxes, radio buttons and spin boxes hold
 * their own edited state, while colours and fonts live in the Pending fields, because the lists
 * and read-only fields only display them. Picking a colour goes through an Apply method, and
 * clicking a font field goes through eventFilter() to the font dialog. Nothing reaches Cfg until
 * Btn_ExitClick() copies it all over, runs the optional title callbacks and accepts. The compact
 * window position is the one value loaded later, on the first show.
 */
#include "settings/IniProc.h"

#include "platform/Fonts.h"
#include "settings/PageControl.h"
#include "settings/TextConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString DialogFontName = QStringLiteral("ＭＳ Ｐゴシック");
const QString FixedFontName = QStringLiteral("ＭＳ ゴシック");
constexpr int DialogFontHeight = -12;

// Returns the same pointer with its own type, so a widget can be created, named and stored in one
// expression. The name goes through fromLatin1, so it must stay within Latin-1.
template<typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QGroupBox *group(QWidget *parent, const char *name, const QString &title)
{
    return named(new QGroupBox(title, parent), name);
}

QCheckBox *check(QWidget *parent, const char *name, const QString &caption)
{
    return named(new QCheckBox(caption, parent), name);
}

QLabel *label(QWidget *parent, const char *name, const QString &caption)
{
    return named(new QLabel(caption, parent), name);
}

// Group boxes share one set of margins so that their contents line up from
// page to page.
template<typename L>
L *groupLayout(QGroupBox *box)
{
    // Passing the box to the constructor installs the layout on it. The box then owns the layout,
    // and widgets added later become children of the box.
    auto *l = new L(box);
    l->setContentsMargins(6, 4, 6, 5);
    l->setSpacing(3);
    return l;
}

QVBoxLayout *pageLayout(QWidget *page)
{
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(3, 4, 3, 4);
    l->setSpacing(4);
    return l;
}

// Makes a spin box with two object names: name for the spin box and editName for the line edit
// inside it. Both ends of the range can be chosen, so 1 and 10 allows ten values, and stepping
// stops at the ends.
QSpinBox *spin(QWidget *parent, const char *name, const char *editName, int low, int high)
{
    auto *s = named(new QSpinBox(parent), name);
    s->setRange(low, high);
    s->setWrapping(false);
    s->setAlignment(Qt::AlignRight);
    s->setFixedWidth(56);
    // The edit part carries the edit's own name, so that its key filter and
    // tests find it as the window designer named it.
    if (auto *edit = s->findChild<QLineEdit *>())
        edit->setObjectName(QString::fromLatin1(editName));
    return s;
}

// Colours a swatch through the Window role of its palette, which is painted because swatch() turns
// on autoFillBackground. paintColor also receives the parent's Button colour, or the panel's own
// when it has no parent, so the swatch is resolved against the surface around it.
void fillPanel(QFrame *panel, TColor c)
{
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, paintColor(c, panel->parentWidget() ? panel->parentWidget()->palette().color(QPalette::Button) : p.color(QPalette::Button)));
    panel->setPalette(p);
}

// The colour lists show a small sample beside each name.
QIcon colorSample(TColor c)
{
    // The fill covers pixels 0 to 10, but drawRect with a one pixel pen reaches one further, to
    // pixel 11. The grey outline therefore lies on the outermost pixels of the 12 by 12 pixmap,
    // and a larger rectangle would be cut off on the right and bottom.
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    painter.fillRect(QRect(0, 0, 11, 11), paintColor(c, QGuiApplication::palette().color(QPalette::Window)));
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(QRect(0, 0, 11, 11));
    return QIcon(pm);
}

QComboBox *colorList(QWidget *parent, const char *name)
{
    auto *list = named(new QComboBox(parent), name);
    list->setEditable(false);
    // Row i must show ColorFromIndex(i), because the handlers and fill() turn a row number back
    // into a colour with that same function. Sorting the list or inserting a row here would make
    // every later row select the wrong colour.
    for (int i = 0; i < TTextConfig::ColorListRows; ++i)
        list->addItem(colorSample(TTextConfig::ColorFromIndex(i)), TTextConfig::ColorNameAt(i));
    list->setMaxVisibleItems(16);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return list;
}

QFrame *swatch(QWidget *parent, const char *name)
{
    // The frame is only a carrier for a background colour. Without autoFillBackground, the Window
    // colour that fillPanel() sets would not be painted.
    auto *panel = named(new QFrame(parent), name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setFixedSize(24, 24);
    panel->setAutoFillBackground(true);
    return panel;
}

QLineEdit *preview(QWidget *parent, const char *name)
{
    auto *edit = named(new QLineEdit(TIniProc::previewText(), parent), name);
    edit->setFont(makeFontFromHeight(FixedFontName, DialogFontHeight, true));
    edit->setAlignment(Qt::AlignCenter);
    edit->setReadOnly(true);
    // ClickFocus keeps the preview out of the Tab order, while its text can still be selected with
    // the mouse.
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setFixedHeight(20);
    return edit;
}

// These fields display a choice made in the font dialog and cannot be typed into. They keep the
// normal focus policy of a line edit, so Tab reaches them and Space can open the font dialog
// through eventFilter().
QLineEdit *readOnlyField(QWidget *parent, const char *name, Qt::Alignment align)
{
    auto *edit = named(new QLineEdit(parent), name);
    edit->setReadOnly(true);
    edit->setAlignment(align);
    edit->setCursor(Qt::PointingHandCursor);
    return edit;
}

// Selects the list entry named after c (letter case ignored), or none.
void selectColor(QComboBox *list, TColor c)
{
    // findText gives -1 when no row has the name, and setCurrentIndex(-1) leaves the list with no
    // selection. setCurrentIndex does not emit activated, so the swatch, preview and pending
    // colour stay as they are until an Apply method is called.
    list->setCurrentIndex(list->findText(TTextConfig::ColorToName(c), Qt::MatchFixedString));
}

} // namespace

QString TIniProc::previewText()
{
    // Mixes upper and lower case Latin letters, hiragana, katakana and kanji, so that one line
    // shows the colours on all of these kinds of character.
    return QStringLiteral("ABCabcあいアイ亜井");
}

// Keeps a reference to config, not a copy, so the settings object must outlive the dialog. The
// widgets are built first, then filled, and the focus is set last.
TIniProc::TIniProc(TTextConfig &config, IniProcServices services, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
    , Cfg(config)
    , Services(std::move(services))
{
    setObjectName(QStringLiteral("IniProc"));
    setWindowTitle(QStringLiteral("環境設定"));
    setFont(makeFontFromHeight(DialogFontName, DialogFontHeight, false));
    // The size is fixed, so the layouts have to fit their contents into it. Anything added to a
    // page takes room from the stretch at the bottom of that page.
    setFixedSize(ClientWidth, ClientHeight);
    setSizeGripEnabled(false);
    // Group titles sit on the frame line, as the compact pages need the room.
    setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 7px; padding-top: 2px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 7px; padding: 0 2px; }"));

    // All five pages must exist before fill() runs, because fill() writes to widgets on each of
    // them without testing for null.
    PC_Option = named(new TPageControl(this), "PC_Option");
    buildSystemPage();
    buildDialogPage();
    buildFontPage();
    buildCompactPage();
    buildCompactFontPage();

    Btn_Exit = named(new QPushButton(QStringLiteral("OK"), this), "Btn_Exit");
    Btn_Cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "Btn_Cancel");
    for (QPushButton *b : {Btn_Exit, Btn_Cancel})
        b->setFixedSize(75, 25);
    // As the default button, OK also answers Enter while the focus is on a widget that does not
    // use that key itself.
    Btn_Exit->setDefault(true);
    connect(Btn_Exit, &QPushButton::clicked, this, [this] { Btn_ExitClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { Btn_CancelClick(); });

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    buttons->addWidget(Btn_Exit);
    buttons->addSpacing(8);
    buttons->addWidget(Btn_Cancel);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 5, 4, 6);
    root->setSpacing(6);
    // The stretch factor of 1 gives the pages all the height that the button row does not need.
    root->addWidget(PC_Option, 1);
    root->addLayout(buttons);

    fill();
    Btn_Exit->setFocus();
}

// Nothing is released by hand: the widgets belong to their Qt parents and are deleted along with
// the dialog.
TIniProc::~TIniProc() = default;

// ---- Pages -----------------------------------------------------------------

void TIniProc::buildSystemPage()
{
    TS_System = named(new QWidget, "TS_System");
    PC_Option->addPage(TS_System, QStringLiteral("システム設定１"));
    auto *page = pageLayout(TS_System);

    auto *numbers = new QHBoxLayout;
    numbers->setSpacing(6);
    QGroupBox *history = group(TS_System, "GroupBox2", QStringLiteral("ファイルの履歴"));
    auto *hl = groupLayout<QHBoxLayout>(history);
    QLabel *histLabel = label(history, "lbl_Hist", QStringLiteral("保持数"));
    // At least one history entry is always kept, since the range starts at 1. A stored 0 would be
    // shown as 1 and written back as 1 on OK.
    UD_MaxHist = spin(history, "UD_MaxHist", "Ed_MaxHist", 1, 10);
    histLabel->setBuddy(UD_MaxHist);
    hl->addWidget(histLabel);
    hl->addStretch(1);
    hl->addWidget(UD_MaxHist);

    QGroupBox *wrap = group(TS_System, "GroupBox8", QStringLiteral("折り返し文字数"));
    auto *wl = groupLayout<QHBoxLayout>(wrap);
    QLabel *wrapLabel = label(wrap, "LblStrNum", QStringLiteral("文字数"));
    UD_MaxNum = spin(wrap, "UD_MaxNum", "Ed_MaxNum", 0, 100);
    wrapLabel->setBuddy(UD_MaxNum);
    wl->addWidget(wrapLabel);
    wl->addStretch(1);
    wl->addWidget(UD_MaxNum);
    numbers->addWidget(history, 1);
    numbers->addWidget(wrap, 1);
    page->addLayout(numbers);

    // Registers the inner line edits, not the spin boxes, since the filter compares the watched
    // object itself with the entries of DigitOnly.
    for (QSpinBox *s : {UD_MaxHist, UD_MaxNum}) {
        if (auto *edit = s->findChild<QLineEdit *>()) {
            edit->installEventFilter(this);
            DigitOnly.append(edit);
        }
    }

    QGroupBox *text = group(TS_System, "GroupBox4", QStringLiteral("テキスト表示"));
    auto *tl = groupLayout<QVBoxLayout>(text);
    cb_WordWrap = check(text, "cb_WordWrap", QStringLiteral("行を右端で折返す"));
    CB_AutoIndent = check(text, "CB_AutoIndent", QStringLiteral("ｵｰﾄｲﾝﾃﾞﾝﾄをおこなう"));
    tl->addWidget(cb_WordWrap);
    tl->addWidget(CB_AutoIndent);
    page->addWidget(text);

    QGroupBox *start = group(TS_System, "GroupBox5", QStringLiteral("起動"));
    auto *sl = groupLayout<QVBoxLayout>(start);
    cb_HMode = check(start, "cb_HMode", QStringLiteral("ひそりモードで起動する"));
    cb_ReWinSize = check(start, "cb_ReWinSize", QStringLiteral("前回起動時のウィンドウサイズを復元する"));
    // The position belongs to the size: it sits indented in a frame below it.
    auto *positionFrame = named(new QFrame(start), "Panel1");
    positionFrame->setFrameStyle(QFrame::NoFrame);
    auto *pl = new QHBoxLayout(positionFrame);
    pl->setContentsMargins(18, 0, 0, 0);
    cb_Position = check(positionFrame, "cb_Position", QStringLiteral("前回起動時の表示位置を復元する"));
    pl->addWidget(cb_Position);
    sl->addWidget(cb_HMode);
    sl->addWidget(cb_ReWinSize);
    sl->addWidget(positionFrame);
    page->addWidget(start);
    page->addStretch(1);

    // toggled also fires when setChecked() changes the state from code, unlike clicked. The
    // handler therefore runs during fill() too, and that is why the order of the calls there
    // matters.
    connect(cb_ReWinSize, &QCheckBox::toggled, this, [this] { cb_ReWinSizeClick(); });
}

void TIniProc::buildDialogPage()
{
    TS_Dialog = named(new QWidget, "TS_Dialog");
    PC_Option->addPage(TS_Dialog, QStringLiteral("システム設定２"));
    auto *page = pageLayout(TS_Dialog);

    QGroupBox *suppress = group(TS_Dialog, "GroupBox11", QStringLiteral("抑制"));
    auto *sl = groupLayout<QVBoxLayout>(suppress);
    cb_ReloadDlg = check(suppress, "cb_ReloadDlg", QStringLiteral("ファイルの自動チェックを抑制する。"));
    cb_EndDlg = check(suppress, "cb_EndDlg", QStringLiteral("終了時のダイアログ表示を抑制する。"));
    cb_TitleBar = check(suppress, "cb_TitleBar", QStringLiteral("アプリケーション名の表示を抑制する。"));
    cb_FileBar = check(suppress, "cb_FileBar", QStringLiteral("ファイル名の表示を抑制する。"));
    for (QCheckBox *c : {cb_ReloadDlg, cb_EndDlg, cb_TitleBar, cb_FileBar})
        sl->addWidget(c);
    page->addWidget(suppress);

    QGroupBox *path = group(TS_Dialog, "GroupBox6", QStringLiteral("ファイルパス表示"));
    auto *pl = groupLayout<QVBoxLayout>(path);
    cb_FullPath = check(path, "cb_FullPath", QStringLiteral("フルパスで表示する"));
    pl->addWidget(cb_FullPath);
    page->addWidget(path);
    page->addStretch(1);
}

namespace {

// The colour group of both font pages: two labelled lists with their
// swatches, and the preview below them.
struct ColorGroupWidgets
{
    QComboBox *text, *back;
    QFrame *textPanel, *backPanel;
    QLineEdit *preview;
};

struct FontGroupWidgets
{
    QLabel *nameLabel, *sizeLabel;
    QLineEdit *name, *size;
};

// Builds the same grid for the main and the compact page, which differ only in the object names
// passed in. Each row holds label, list and swatch, and the preview spans all three columns below.
// No signals are connected here, because each page has its own Apply methods.
ColorGroupWidgets colorGroup(QGroupBox *box, const char *textLabel, const char *textList, const char *textPanel,
                             const char *backLabel, const char *backList, const char *backPanel, const char *previewName)
{
    auto *grid = groupLayout<QGridLayout>(box);
    grid->setHorizontalSpacing(6);
    const QFont fixed = makeFontFromHeight(FixedFontName, DialogFontHeight, true);
    ColorGroupWidgets w{};
    QLabel *tl = label(box, textLabel, QStringLiteral("文字色"));
    QLabel *bl = label(box, backLabel, QStringLiteral("背景色"));
    tl->setFont(fixed);
    bl->setFont(fixed);
    w.text = colorList(box, textList);
    w.back = colorList(box, backList);
    tl->setBuddy(w.text);
    bl->setBuddy(w.back);
    w.textPanel = swatch(box, textPanel);
    w.backPanel = swatch(box, backPanel);
    grid->addWidget(tl, 0, 0);
    grid->addWidget(w.text, 0, 1);
    grid->addWidget(w.textPanel, 0, 2);
    grid->addWidget(bl, 1, 0);
    grid->addWidget(w.back, 1, 1);
    grid->addWidget(w.backPanel, 1, 2);
    w.preview = preview(box, previewName);
    grid->addWidget(w.preview, 2, 0, 1, 3);
    // Only the column of the lists grows, so the labels and the swatches keep their natural width.
    grid->setColumnStretch(1, 1);
    return w;
}

// Builds one row of name label, name, size label and size. The caller puts these widgets and the
// box in a clicker list and installs the event filter; until then a click on them does nothing.
FontGroupWidgets fontGroup(QGroupBox *box, const char *nameLabel, const char *name, const char *sizeLabel, const char *size)
{
    auto *grid = groupLayout<QGridLayout>(box);
    grid->setHorizontalSpacing(6);
    FontGroupWidgets w{};
    w.nameLabel = label(box, nameLabel, QStringLiteral("フォント名"));
    w.sizeLabel = label(box, sizeLabel, QStringLiteral("ポイント"));
    w.name = readOnlyField(box, name, Qt::AlignCenter);
    w.size = readOnlyField(box, size, Qt::AlignRight | Qt::AlignVCenter);
    w.size->setFixedWidth(34);
    grid->addWidget(w.nameLabel, 0, 0);
    grid->addWidget(w.name, 0, 1);
    grid->addWidget(w.sizeLabel, 0, 2);
    grid->addWidget(w.size, 0, 3);
    grid->setColumnStretch(1, 1);
    // Child widgets without a cursor of their own take over that of the box, so the labels show
    // the pointing hand too. The two fields set it themselves, as a line edit has its own text
    // cursor.
    box->setCursor(Qt::PointingHandCursor);
    return w;
}

} // namespace

void TIniProc::buildFontPage()
{
    TS_Font = named(new QWidget, "TS_Font");
    PC_Option->addPage(TS_Font, QStringLiteral("システムフォント関連"));
    auto *page = pageLayout(TS_Font);

    QGroupBox *colors = group(TS_Font, "GroupBox1", QStringLiteral("色設定"));
    const ColorGroupWidgets c = colorGroup(colors, "lbl_scolor", "cb_SColor", "PlSColor", "lbl_bcolor", "cb_BColor", "PlBColor", "Red_Color");
    cb_SColor = c.text;
    cb_BColor = c.back;
    PlSColor = c.textPanel;
    PlBColor = c.backPanel;
    Red_Color = c.preview;
    page->addWidget(colors);

    gb_Font = group(TS_Font, "gb_Font", QStringLiteral("フォント"));
    const FontGroupWidgets f = fontGroup(gb_Font, "lbl_FontName", "Mem_FontName", "lbl_Point", "Mem_FontSize");
    lbl_FontName = f.nameLabel;
    lbl_Point = f.sizeLabel;
    Mem_FontName = f.name;
    Mem_FontSize = f.size;
    page->addWidget(gb_Font);
    // The list must be filled from finished pointers, and before the loop below that installs the
    // filter on each entry. eventFilter() also uses membership in this list to decide that the
    // main font, not the compact one, is meant.
    FontClickers = {gb_Font, lbl_FontName, lbl_Point, Mem_FontName, Mem_FontSize};

    QGroupBox *system = group(TS_Font, "GroupBox7", QStringLiteral("システムカラー設定"));
    auto *sl = groupLayout<QVBoxLayout>(system);
    CB_SystemColor = check(system, "CB_SystemColor", QStringLiteral("色設定を画面の[ﾌﾟﾛﾊﾟﾃｨ]で指定した色にする"));
    sl->addWidget(CB_SystemColor);
    page->addWidget(system);
    page->addStretch(1);

    for (QObject *o : FontClickers)
        o->installEventFilter(this);
    // activated is emitted only for a choice by the user, not for setCurrentIndex(). Loading the
    // dialog therefore has to call ApplyTextColor() and ApplyBackColor() itself.
    connect(cb_SColor, &QComboBox::activated, this,
            [this](int index) { ApplyTextColor(TTextConfig::ColorFromIndex(index)); });
    connect(cb_BColor, &QComboBox::activated, this,
            [this](int index) { ApplyBackColor(TTextConfig::ColorFromIndex(index)); });
}

void TIniProc::buildCompactPage()
{
    TS_HMode = named(new QWidget, "TS_HMode");
    PC_Option->addPage(TS_HMode, QStringLiteral("ひそりモード"));
    auto *page = pageLayout(TS_HMode);

    QGroupBox *place = group(TS_HMode, "GroupBox9", QStringLiteral("画面位置選択"));
    auto *pl = groupLayout<QVBoxLayout>(place);
    // The seven places around a rectangle that stands for the screen; the
    // buttons share one parent, so checking one unchecks the others.
    auto *area = named(new QWidget(place), "PlaceArea");
    // The area has no layout, so its size and the position of everything in it are set by hand.
    // With 240 by 128, the screen rectangle starts at (4, 10) and measures 232 by 108, which makes
    // its right edge 235 and its bottom edge 117, since QRect counts the last pixel inside.
    const QSize areaSize(240, 128);
    area->setFixedSize(areaSize);
    auto *Shape1 = named(new QFrame(area), "Shape1");
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape1->setLineWidth(1);
    const QRect screenRect(4, 10, areaSize.width() - 8, areaSize.height() - 20);
    Shape1->setGeometry(screenRect);
    // adjustSize() gives each button the size of its caption. No layout does this here, and
    // placeAt() needs the real size to centre the button or align it to the right or bottom.
    auto radio = [area](const char *name, const QString &caption) {
        auto *b = named(new QRadioButton(caption, area), name);
        b->adjustSize();
        return b;
    };
    rb_LeftTop = radio("rb_LeftTop", QStringLiteral("左上"));
    rb_Top = radio("rb_Top", QStringLiteral("上"));
    rb_RightTop = radio("rb_RightTop", QStringLiteral("右上"));
    rb_Nini = radio("rb_Nini", QStringLiteral("任意"));
    rb_LeftBottom = radio("rb_LeftBottom", QStringLiteral("左下"));
    rb_Bottom = radio("rb_Bottom", QStringLiteral("下"));
    rb_RightBottom = radio("rb_RightBottom", QStringLiteral("右下"));
    const int inset = 8;
    // Column and row run from 0 to 2, for left or top, centre, and right or bottom. For a button
    // 50 wide, column 0 gives x = 4 + 8 = 12, column 1 gives 119 - 25 = 94, and column 2 gives 235
    // - 8 - 50 = 177.
    auto placeAt = [&](QRadioButton *b, int column, int row) {
        const QSize s = b->size();
        const int x = column == 0 ? screenRect.left() + inset
                    : column == 1 ? screenRect.center().x() - s.width() / 2
                                  : screenRect.right() - inset - s.width();
        const int y = row == 0 ? screenRect.top() + inset
                    : row == 1 ? screenRect.center().y() - s.height() / 2
                               : screenRect.bottom() - inset - s.height();
        b->move(x, y);
    };
    placeAt(rb_LeftTop, 0, 0);
    placeAt(rb_Top, 1, 0);
    placeAt(rb_RightTop, 2, 0);
    placeAt(rb_Nini, 1, 1);
    placeAt(rb_LeftBottom, 0, 2);
    placeAt(rb_Bottom, 1, 2);
    placeAt(rb_RightBottom, 2, 2);
    // Keeps the frame beneath the radio buttons, so that it neither covers them nor takes their
    // clicks.
    Shape1->lower();
    pl->addWidget(area, 0, Qt::AlignHCenter);
    page->addWidget(place);

    QGroupBox *text = group(TS_HMode, "GroupBox10", QStringLiteral("テキスト表示"));
    auto *tl = groupLayout<QVBoxLayout>(text);
    cb_HMWWrap = check(text, "cb_HMWWrap", QStringLiteral("行を右端で折返す"));
    tl->addWidget(cb_HMWWrap);
    page->addWidget(text);
    page->addStretch(1);

    // The lambda captures b by value, so each button passes itself to the shared handler.
    // Capturing the loop variable by reference would leave a dangling reference after the loop.
    for (QRadioButton *b : {rb_LeftTop, rb_Top, rb_RightTop, rb_Nini, rb_LeftBottom, rb_Bottom, rb_RightBottom})
        connect(b, &QRadioButton::clicked, this, [this, b] { rb_LeftTopClick(b); });
}

void TIniProc::buildCompactFontPage()
{
    TS_HFont = named(new QWidget, "TS_HFont");
    PC_Option->addPage(TS_HFont, QStringLiteral("ひそりモードフォント関連"));
    auto *page = pageLayout(TS_HFont);
    page->setSpacing(4);

    QGroupBox *colors = group(TS_HFont, "GroupBox12", QStringLiteral("色設定"));
    const ColorGroupWidgets c = colorGroup(colors, "lbl_hscolor", "cb_HSColor", "PlHSColor", "lbl_hbcolor", "cb_HBColor", "PlHBColor", "Red_HColor");
    cb_HSColor = c.text;
    cb_HBColor = c.back;
    PlHSColor = c.textPanel;
    PlHBColor = c.backPanel;
    Red_HColor = c.preview;
    page->addWidget(colors);

    gb_HFont = group(TS_HFont, "gb_HFont", QStringLiteral("フォント"));
    const FontGroupWidgets f = fontGroup(gb_HFont, "lbl_HFontName", "Mem_HFontName", "lbl_HPoint", "Mem_HFontSize");
    lbl_HFontName = f.nameLabel;
    lbl_HPoint = f.sizeLabel;
    Mem_HFontName = f.name;
    Mem_HFontSize = f.size;
    page->addWidget(gb_HFont);
    // This list is kept apart from FontClickers because eventFilter() treats a widget found only
    // here as belonging to the compact font.
    HFontClickers = {gb_HFont, lbl_HFontName, lbl_HPoint, Mem_HFontName, Mem_HFontSize};

    QGroupBox *system = group(TS_HFont, "GroupBox14", QStringLiteral("システムカラー設定"));
    auto *sl = groupLayout<QVBoxLayout>(system);
    CB_HSystemColor = check(system, "CB_HSystemColor", QStringLiteral("色設定を画面の[ﾌﾟﾛﾊﾟﾃｨ]で指定した色にする"));
    sl->addWidget(CB_HSystemColor);
    page->addWidget(system);

    QGroupBox *font = group(TS_HFont, "GroupBox15", QStringLiteral("システムフォント設定"));
    auto *fl = groupLayout<QVBoxLayout>(font);
    cb_SystemFontSet = check(font, "cb_SystemFontSet", QStringLiteral("システムフォントの設定を引き継ぐ"));
    fl->addWidget(cb_SystemFontSet);
    page->addWidget(font);
    page->addStretch(1);

    for (QObject *o : HFontClickers)
        o->installEventFilter(this);
    connect(cb_HSColor, &QComboBox::activated, this,
            [this](int index) { ApplyCompactTextColor(TTextConfig::ColorFromIndex(index)); });
    connect(cb_HBColor, &QComboBox::activated, this,
            [this](int index) { ApplyCompactBackColor(TTextConfig::ColorFromIndex(index)); });
}

// ---- Filling and storing -------------------------------------------------------

void TIniProc::fill()
{
    selectColor(cb_SColor, Cfg.TextColor);
    selectColor(cb_BColor, Cfg.BackColor);
    // The pending colour is taken from the selected row, not straight from Cfg. The call also
    // paints the swatch and the preview, which setCurrentIndex() alone would leave untouched.
    ApplyTextColor(TTextConfig::ColorFromIndex(cb_SColor->currentIndex()));
    ApplyBackColor(TTextConfig::ColorFromIndex(cb_BColor->currentIndex()));

    PendingFontName = Cfg.FontName;
    PendingFontSize = Cfg.FontSize;
    cb_SystemFontSet->setChecked(Cfg.UseSystemFont);
    Mem_FontName->setText(PendingFontName);
    Mem_FontSize->setText(QString::number(PendingFontSize));

    // setValue shows a value outside the range as the nearer end.
    UD_MaxHist->setValue(Cfg.MaxHistory);
    UD_MaxNum->setValue(Cfg.WrapColumns);

    cb_WordWrap->setChecked(Cfg.WordWrap);
    CB_AutoIndent->setChecked(Cfg.AutoIndent);
    cb_FullPath->setChecked(Cfg.ShowFullPath);
    cb_HMode->setChecked(Cfg.StartCompact);
    // This must come before cb_Position is set. Switching it on runs cb_ReWinSizeClick(), which
    // unchecks cb_Position if it finds it already checked, so with the reverse order a stored
    // position setting of true would be lost.
    cb_ReWinSize->setChecked(Cfg.RestoreWindowSize);
    CB_SystemColor->setChecked(Cfg.UseSystemColor);
    cb_HMWWrap->setChecked(Cfg.CompactWordWrap);
    cb_EndDlg->setChecked(Cfg.SuppressExitDialog);
    cb_ReloadDlg->setChecked(Cfg.SuppressReloadCheck);
    cb_TitleBar->setChecked(Cfg.HideAppTitle);
    cb_FileBar->setChecked(Cfg.HideFileTitle);
    cb_Position->setChecked(Cfg.RestorePosition);
    if (!Cfg.RestorePosition)
        cb_Position->setEnabled(false);

    selectColor(cb_HSColor, Cfg.CompactTextColor);
    selectColor(cb_HBColor, Cfg.CompactBackColor);
    ApplyCompactTextColor(TTextConfig::ColorFromIndex(cb_HSColor->currentIndex()));
    ApplyCompactBackColor(TTextConfig::ColorFromIndex(cb_HBColor->currentIndex()));

    PendingCompactFontName = Cfg.CompactFontName;
    PendingCompactFontSize = Cfg.CompactFontSize;
    CB_HSystemColor->setChecked(Cfg.CompactUseSystemColor);
    Mem_HFontName->setText(PendingCompactFontName);
    Mem_HFontSize->setText(QString::number(PendingCompactFontSize));

    PC_Option->setCurrentWidget(TS_System);
    // A starting state only, so that one button is checked from the beginning. FormActivate()
    // replaces it with the stored position on the first show.
    rb_Bottom->setChecked(true);
}

// Writes every setting through its setter, whether it was changed or not. The colours and fonts
// come from the Pending fields, everything else from the widgets.
void TIniProc::Btn_ExitClick()
{
    // A number still being typed counts as entered.
    UD_MaxHist->interpretText();
    UD_MaxNum->interpretText();

    Cfg.SetTextColor(PendingTextColor);
    Cfg.SetBackColor(PendingBackColor);
    Cfg.SetMaxHistory(UD_MaxHist->value());
    Cfg.SetFontName(PendingFontName);
    Cfg.SetFontSize(PendingFontSize);
    Cfg.SetUseSystemFont(cb_SystemFontSet->isChecked());
    Cfg.SetWordWrap(cb_WordWrap->isChecked());
    Cfg.SetAutoIndent(CB_AutoIndent->isChecked());
    Cfg.SetStartCompact(cb_HMode->isChecked());
    Cfg.SetShowFullPath(cb_FullPath->isChecked());
    Cfg.SetUseSystemColor(CB_SystemColor->isChecked());
    Cfg.SetWrapColumns(UD_MaxNum->value());
    Cfg.SetRestoreWindowSize(cb_ReWinSize->isChecked());
    Cfg.SetCompactWordWrap(cb_HMWWrap->isChecked());
    Cfg.SetSuppressExitDialog(cb_EndDlg->isChecked());
    Cfg.SetSuppressReloadCheck(cb_ReloadDlg->isChecked());
    Cfg.SetHideAppTitle(cb_TitleBar->isChecked());
    Cfg.SetHideFileTitle(cb_FileBar->isChecked());
    Cfg.SetRestorePosition(cb_Position->isChecked());
    Cfg.SetCompactTextColor(PendingCompactTextColor);
    Cfg.SetCompactBackColor(PendingCompactBackColor);
    Cfg.SetCompactFontName(PendingCompactFontName);
    Cfg.SetCompactFontSize(PendingCompactFontSize);
    Cfg.SetCompactUseSystemColor(CB_HSystemColor->isChecked());

    // Pairs each button with its stored number, the inverse of the switch in FormActivate(). Both
    // must change together: the top right button is saved as 5 here and found again by case 5
    // there.
    const std::pair<QRadioButton *, qint32> places[] = {
        {rb_Bottom, 0}, {rb_Top, 1}, {rb_LeftBottom, 2}, {rb_LeftTop, 3},
        {rb_RightBottom, 4}, {rb_RightTop, 5}, {rb_Nini, 6},
    };
    for (const auto &[button, code] : places) {
        if (button->isChecked()) {
            Cfg.SetCompactPosition(code);
            break;
        }
    }

    // The callbacks are optional, so each is tested before the call. They come after the setters
    // so that a title built from the settings uses the new values, and before accept(), which ends
    // the dialog.
    if (Services.updateTitle)
        Services.updateTitle();
    if (Services.showModifiedTitle)
        Services.showModifiedTitle();
    accept();
}

// Dropping the dialog's state is enough to cancel, since the edits so far exist only in the
// widgets and the Pending fields.
void TIniProc::Btn_CancelClick()
{
    reject();
}

// ---- Handlers ------------------------------------------------------------------

void TIniProc::showEvent(QShowEvent *event)
{
    if (!Activated) {
        // Centres the dialog on the whole screen that holds the owner, or on the primary screen
        // without an owner. On a 1920 by 1080 screen starting at (0, 0), a client area of 302 by
        // 344 is moved to x = (1920 - 302) / 2 = 809 and y = (1080 - 344) / 2 = 368. Adding
        // area.x() and area.y() matters on further monitors, whose origin is not zero.
        QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->geometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
    }
    QDialog::showEvent(event);
    if (!Activated) {
        // Only the first time: a later return to the dialog (from the font
        // dialog or another program) must not undo the user's choice.
        Activated = true;
        FormActivate();
        Btn_Exit->setFocus();
    }
}

// Checks the button for the stored position. A number outside 1 to 6 falls to the bottom button,
// so a stored 9 is shown as bottom and saved as 0 on OK. Checking one button unchecks the one that
// fill() had set.
void TIniProc::FormActivate()
{
    QRadioButton *b;
    switch (Cfg.CompactPosition) {
    case 1: b = rb_Top; break;
    case 2: b = rb_LeftBottom; break;
    case 3: b = rb_LeftTop; break;
    case 4: b = rb_RightBottom; break;
    case 5: b = rb_RightTop; break;
    case 6: b = rb_Nini; break;
    default: b = rb_Bottom; break;
    }
    b->setChecked(true);
}

namespace {

// Runs the font dialog on name and size; true when the user confirmed.
bool chooseFont(const IniProcServices &services, QWidget *owner, QString &name, qint32 &size)
{
    // Without a font service the click has no effect, and the caller sees the same result as after
    // a cancelled dialog.
    if (!services.chooseFont)
        return false;
    // The dialog works on a copy, and name and size are assigned only after it was confirmed.
    // Whatever a cancelled dialog left in the copy is dropped, so the pending font stays as it
    // was.
    FontChoice font{name, size};
    if (!services.chooseFont(owner, font))
        return false;
    name = font.name;
    size = font.size;
    return true;
}

} // namespace

// Confirming moves the focus to OK, so that Enter can finish the dialog next. The fields are
// rewritten in either case; after a cancel they get the text they already had, because
// chooseFont() left the pending values alone.
void TIniProc::gb_FontClick()
{
    if (chooseFont(Services, this, PendingFontName, PendingFontSize))
        Btn_Exit->setFocus();
    Mem_FontName->setText(PendingFontName);
    Mem_FontSize->setText(QString::number(PendingFontSize));
}

void TIniProc::gb_HFontClick()
{
    if (chooseFont(Services, this, PendingCompactFontName, PendingCompactFontSize))
        Btn_Exit->setFocus();
    Mem_HFontName->setText(PendingCompactFontName);
    Mem_HFontSize->setText(QString::number(PendingCompactFontSize));
}

void TIniProc::rb_LeftTopClick(QRadioButton *button)
{
    button->setChecked(true);
}

// Switching size restoring on unlocks the position box, and switching it off unchecks and locks
// it. OK reads the box itself, so a position setting cleared this way is also stored as false.
void TIniProc::cb_ReWinSizeClick()
{
    if (cb_ReWinSize->isChecked() && !cb_Position->isChecked()) {
        cb_Position->setEnabled(true);
    } else {
        cb_Position->setEnabled(false);
        cb_Position->setChecked(false);
    }
}

// Serves three lists of widgets with one filter. Returning true ends the handling of the event
// here; whatever matches no rule goes to the base class at the end.
bool TIniProc::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && DigitOnly.contains(watched)) {
        // Only digits and Backspace are typed into the numbers; keys that
        // type nothing (arrows, Delete, shortcuts) go on as usual.
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Judges a key by the first character it would type. '7' is a digit and passes, '-' is
        // 0x2D and is swallowed, while Backspace is 0x08 and Ctrl+C is 0x03, both below 0x20, and
        // pass as control characters. An empty text also passes, and must be tested first because
        // at(0) needs at least one character.
        if (!text.isEmpty() && text.at(0).unicode() >= 0x20 && !(text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')))
            return true;
    }
    // Membership in FontClickers alone selects the main font. When main is false and font is true,
    // the widget can only have come from HFontClickers.
    const bool main = FontClickers.contains(watched);
    const bool font = main || HFontClickers.contains(watched);
    // Space on a focused font field opens the font dialog as a click does.
    if (font && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
        && (watched == Mem_FontName || watched == Mem_FontSize || watched == Mem_HFontName || watched == Mem_HFontSize)) {
        if (main)
            gb_FontClick();
        else
            gb_HFontClick();
        return true;
    }
    // Acts on the release, not the press, and only while the pointer is still over the widget, so
    // dragging off before letting go cancels the click. Returning true also keeps the release on a
    // label from going on to its group box, which is in the same list and would open the dialog
    // again.
    if (font && event->type() == QEvent::MouseButtonRelease) {
        auto *e = static_cast<QMouseEvent *>(event);
        auto *w = static_cast<QWidget *>(watched);
        if (e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint())) {
            if (main)
                gb_FontClick();
            else
                gb_HFontClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Pending colours -----------------------------------------------------------

namespace {

// Always sets both colours, so a caller that changes one must pass in the current value of the
// other.
void showColors(QLineEdit *preview, const QColor &text, const QColor &back)
{
    QPalette p = preview->palette();
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, back);
    preview->setPalette(p);
}

// The second argument follows the role being painted: Text here and Base for the background.
// Swatches pass Button and list samples pass Window instead, so where paintColor uses that
// argument, one colour value can look different in each place.
QColor previewTextColor(TColor c) { return paintColor(c, QGuiApplication::palette().color(QPalette::Text)); }
QColor previewBackColor(TColor c) { return paintColor(c, QGuiApplication::palette().color(QPalette::Base)); }

} // namespace

// Reads the background back from the preview's own palette, so changing the text colour keeps a
// background applied earlier. The pending field stores c itself, not the QColor resolved for
// painting, since c is what OK hands to Cfg.
void TIniProc::ApplyTextColor(TColor c)
{
    fillPanel(PlSColor, c);
    showColors(Red_Color, previewTextColor(c), Red_Color->palette().color(QPalette::Base));
    PendingTextColor = c;
}

// The mirror of ApplyTextColor(): the text colour is read back from the preview and only the
// background changes. The two can therefore be called in either order.
void TIniProc::ApplyBackColor(TColor c)
{
    fillPanel(PlBColor, c);
    showColors(Red_Color, Red_Color->palette().color(QPalette::Text), previewBackColor(c));
    PendingBackColor = c;
}

// Works on the compact page's own swatch, preview and pending field, so the colours of the main
// editor are not affected.
void TIniProc::ApplyCompactTextColor(TColor c)
{
    fillPanel(PlHSColor, c);
    showColors(Red_HColor, previewTextColor(c), Red_HColor->palette().color(QPalette::Base));
    PendingCompactTextColor = c;
}

// Keeps the compact text colour by reading it from the preview, and records c for OK to store.
void TIniProc::ApplyCompactBackColor(TColor c)
{
    fillPanel(PlHBColor, c);
    showColors(Red_HColor, Red_HColor->palette().color(QPalette::Text), previewBackColor(c));
    PendingCompactBackColor = c;
}
