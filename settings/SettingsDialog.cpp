/*
 * Builds a fixed-size settings dialog of five tabbed pages and carries values between its widgets
 * and a Settings object. The constructor creates the pages and then calls fill, which copies the
 * settings into the widgets; the radio button for the screen position is set later, on first show.
 * Colours and fonts picked by the user wait in the chosen... members, with swatches, previews and
 * read-only fields as their display. storeAndClose writes widgets and pending values back to
 * Settings and then calls the host's title callbacks, while cancel writes nothing.
 */
#include "settings/SettingsDialog.h"

#include "platform/Fonts.h"
#include "settings/MultiRowTabWidget.h"
#include "settings/NumberBox.h"
#include "settings/Settings.h"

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

// Sets the object name and hands back the same pointer with its own type, so a widget can be
// created, named and assigned in one expression. Ownership is untouched: it stays with the parent
// given to the constructor.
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
    // Passing the box to the constructor installs the layout on it, so the box owns the layout and
    // callers only add widgets.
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

// Makes a number field limited to low..high. With wrapping off, stepping up from high stays at
// high instead of jumping to low. Two names are given because the spin box and the line edit
// inside it are separate objects.
QSpinBox *spin(QWidget *parent, const char *name, const char *editName, int low, int high)
{
    auto *s = named(new NumberBox(parent), name);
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

// Paints a swatch by changing its Window colour, which shows only because swatch turns on
// autoFillBackground. The second colour given to paintColor is the parent's Button colour, so it
// matches the surface around the panel; a panel without a parent uses its own palette.
void fillPanel(QFrame *panel, Color c)
{
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, paintColor(c, panel->parentWidget() ? panel->parentWidget()->palette().color(QPalette::Button) : p.color(QPalette::Button)));
    panel->setPalette(p);
}

// The colour lists show a small sample beside each name.
QIcon colorSample(Color c)
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    // The fill covers pixels 0 to 10. The outline drawn from the same rectangle reaches one pixel
    // further, to 11, as a one-pixel pen adds its width to the right and bottom, so it ends
    // exactly on the edge of the 12 by 12 pixmap.
    painter.fillRect(QRect(0, 0, 11, 11), paintColor(c, QGuiApplication::palette().color(QPalette::Window)));
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(QRect(0, 0, 11, 11));
    return QIcon(pm);
}

QComboBox *colorList(QWidget *parent, const char *name)
{
    auto *list = named(new QComboBox(parent), name);
    list->setEditable(false);
    // Row i carries the name and sample of colour index i. The activated handlers and fill pass a
    // row number straight to Settings::colorFromIndex, so sorting the list, or adding a row at its
    // head, would select wrong colours.
    for (int i = 0; i < Settings::ColorListRows; ++i)
        list->addItem(colorSample(Settings::colorFromIndex(i)), Settings::colorNameAt(i));
    list->setMaxVisibleItems(16);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return list;
}

QFrame *swatch(QWidget *parent, const char *name)
{
    auto *panel = named(new QFrame(parent), name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setFixedSize(24, 24);
    panel->setAutoFillBackground(true);
    return panel;
}

QLineEdit *preview(QWidget *parent, const char *name)
{
    auto *edit = named(new QLineEdit(SettingsDialog::previewText(), parent), name);
    edit->setFont(makeFontFromHeight(FixedFontName, DialogFontHeight, true));
    edit->setAlignment(Qt::AlignCenter);
    edit->setReadOnly(true);
    // The preview can be clicked but is left out of the Tab order, since there is nothing to enter
    // in it.
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setFixedHeight(20);
    return edit;
}

// The text of such a field is display only: the font it shows is kept in the chosen... members,
// and storeAndClose never reads the field. The hand cursor tells the user that a click opens the
// font dialog.
QLineEdit *readOnlyField(QWidget *parent, const char *name, Qt::Alignment align)
{
    auto *edit = named(new QLineEdit(parent), name);
    edit->setReadOnly(true);
    edit->setAlignment(align);
    edit->setCursor(Qt::PointingHandCursor);
    return edit;
}

// Selects the list entry named after c (letter case ignored), or none.
void selectColor(QComboBox *list, Color c)
{
    // findText gives -1 for an unknown name, and setCurrentIndex(-1) leaves the list without a
    // selection. Setting the index from code does not emit activated, so the caller has to update
    // the swatch, preview and pending colour itself.
    list->setCurrentIndex(list->findText(Settings::colorToName(c), Qt::MatchFixedString));
}

} // namespace

QString SettingsDialog::previewText()
{
    return QStringLiteral("ABCabcあいアイ亜井");
}

// The order of the steps matters: fill touches widgets on all five pages, so it can run only after
// every build function has created its own, and the OK button must exist before it can take the
// focus.
SettingsDialog::SettingsDialog(Settings &config, SettingsDialogServices services, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
    , settings(config)
    , hostServices(std::move(services))
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("環境設定"));
    setFont(makeFontFromHeight(DialogFontName, DialogFontHeight, false));
    setFixedSize(fixedClientWidth, fixedClientHeight);
    setSizeGripEnabled(false);
    // Group titles sit on the frame line, as the compact pages need the room.
    setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 7px; padding-top: 2px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 7px; padding: 0 2px; }"));

    tabPages = named(new MultiRowTabWidget(this), "tabPages");
    // The pages are added in this order, and each build function adds its own page to tabPages, so
    // tabPages must be created first.
    buildSystemPage();
    buildDialogPage();
    buildFontPage();
    buildCompactPage();
    buildCompactFontPage();

    acceptButton = named(new QPushButton(QStringLiteral("OK"), this), "acceptButton");
    cancelButton = named(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton");
    for (QPushButton *b : {acceptButton, cancelButton})
        b->setFixedSize(75, 25);
    // As the default button, OK is pressed by Enter when the focused widget does not use that key
    // itself.
    acceptButton->setDefault(true);
    connect(acceptButton, &QPushButton::clicked, this, [this] { storeAndClose(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    buttons->addWidget(acceptButton);
    buttons->addSpacing(8);
    buttons->addWidget(cancelButton);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 5, 4, 6);
    root->setSpacing(6);
    root->addWidget(tabPages, 1);
    root->addLayout(buttons);

    fill();
    acceptButton->setFocus();
}

SettingsDialog::~SettingsDialog() = default;

// ---- Pages -----------------------------------------------------------------

void SettingsDialog::buildSystemPage()
{
    systemPage = named(new QWidget, "systemPage");
    tabPages->addPage(systemPage, QStringLiteral("システム設定１"));
    auto *page = pageLayout(systemPage);

    auto *numbers = new QHBoxLayout;
    numbers->setSpacing(6);
    QGroupBox *history = group(systemPage, "historyGroup", QStringLiteral("ファイルの履歴"));
    auto *hl = groupLayout<QHBoxLayout>(history);
    QLabel *histLabel = label(history, "maxHistoryLabel", QStringLiteral("保持数"));
    maxHistoryBox = spin(history, "maxHistoryBox", "maxHistoryField", 1, 10);
    histLabel->setBuddy(maxHistoryBox);
    hl->addWidget(histLabel);
    hl->addStretch(1);
    hl->addWidget(maxHistoryBox);

    QGroupBox *wrap = group(systemPage, "wrapGroup", QStringLiteral("折り返し文字数"));
    auto *wl = groupLayout<QHBoxLayout>(wrap);
    QLabel *wrapLabel = label(wrap, "wrapColumnsLabel", QStringLiteral("文字数"));
    wrapColumnsBox = spin(wrap, "wrapColumnsBox", "wrapColumnsField", 0, 100);
    wrapLabel->setBuddy(wrapColumnsBox);
    wl->addWidget(wrapLabel);
    wl->addStretch(1);
    wl->addWidget(wrapColumnsBox);
    numbers->addWidget(history, 1);
    numbers->addWidget(wrap, 1);
    page->addLayout(numbers);

    // Both edit parts get this dialog as event filter and are listed in digitOnlyFields, by which
    // eventFilter recognises them. A new number field needs both steps to get the same key check.
    for (QSpinBox *s : {maxHistoryBox, wrapColumnsBox}) {
        if (auto *edit = s->findChild<QLineEdit *>()) {
            edit->installEventFilter(this);
            digitOnlyFields.append(edit);
        }
    }

    QGroupBox *text = group(systemPage, "textGroup", QStringLiteral("テキスト表示"));
    auto *tl = groupLayout<QVBoxLayout>(text);
    wordWrapBox = check(text, "wordWrapBox", QStringLiteral("行を右端で折返す"));
    autoIndentBox = check(text, "autoIndentBox", QStringLiteral("ｵｰﾄｲﾝﾃﾞﾝﾄをおこなう"));
    tl->addWidget(wordWrapBox);
    tl->addWidget(autoIndentBox);
    page->addWidget(text);

    QGroupBox *start = group(systemPage, "startGroup", QStringLiteral("起動"));
    auto *sl = groupLayout<QVBoxLayout>(start);
    startCompactBox = check(start, "startCompactBox", QStringLiteral("ひそりモードで起動する"));
    restoreSizeBox = check(start, "restoreSizeBox", QStringLiteral("前回起動時のウィンドウサイズを復元する"));
    // The position belongs to the size: it sits indented in a frame below it.
    auto *positionFrame = named(new QFrame(start), "positionFrame");
    positionFrame->setFrameStyle(QFrame::NoFrame);
    auto *pl = new QHBoxLayout(positionFrame);
    pl->setContentsMargins(18, 0, 0, 0);
    restorePositionBox = check(positionFrame, "restorePositionBox", QStringLiteral("前回起動時の表示位置を復元する"));
    pl->addWidget(restorePositionBox);
    sl->addWidget(startCompactBox);
    sl->addWidget(restoreSizeBox);
    sl->addWidget(positionFrame);
    page->addWidget(start);
    page->addStretch(1);

    // toggled is emitted for setChecked as well as for clicks, so this handler also runs inside
    // fill whenever restoreSizeBox changes state there. That makes the order of the assignments in
    // fill important.
    connect(restoreSizeBox, &QCheckBox::toggled, this, [this] { updateRestorePosition(); });
}

void SettingsDialog::buildDialogPage()
{
    dialogPage = named(new QWidget, "dialogPage");
    tabPages->addPage(dialogPage, QStringLiteral("システム設定２"));
    auto *page = pageLayout(dialogPage);

    QGroupBox *suppress = group(dialogPage, "suppressGroup", QStringLiteral("抑制"));
    auto *sl = groupLayout<QVBoxLayout>(suppress);
    suppressReloadCheckBox = check(suppress, "suppressReloadCheckBox", QStringLiteral("ファイルの自動チェックを抑制する。"));
    suppressExitDialogBox = check(suppress, "suppressExitDialogBox", QStringLiteral("終了時のダイアログ表示を抑制する。"));
    hideAppTitleBox = check(suppress, "hideAppTitleBox", QStringLiteral("アプリケーション名の表示を抑制する。"));
    hideFileTitleBox = check(suppress, "hideFileTitleBox", QStringLiteral("ファイル名の表示を抑制する。"));
    for (QCheckBox *c : {suppressReloadCheckBox, suppressExitDialogBox, hideAppTitleBox, hideFileTitleBox})
        sl->addWidget(c);
    page->addWidget(suppress);

    QGroupBox *path = group(dialogPage, "pathGroup", QStringLiteral("ファイルパス表示"));
    auto *pl = groupLayout<QVBoxLayout>(path);
    showFullPathBox = check(path, "showFullPathBox", QStringLiteral("フルパスで表示する"));
    pl->addWidget(showFullPathBox);
    page->addWidget(path);
    page->addStretch(1);
}

namespace {

// The colour group of both font pages: two labelled lists with their
// swatches, and the preview below them.
struct ColorGroupWidgets
{
    // These pointers do not own anything: the widgets belong to the group box. The struct only
    // carries them from the shared builder to the members of the page being built.
    QComboBox *text, *back;
    QFrame *textPanel, *backPanel;
    QLineEdit *preview;
};

// The same kind of carrier for the font group: name label and field, then size label and field,
// all owned by the group box.
struct FontGroupWidgets
{
    QLabel *nameLabel, *sizeLabel;
    QLineEdit *name, *size;
};

// Lays out a grid of three columns: the text colour in row 0, the background colour in row 1, and
// the preview across all columns in row 2. The object names are parameters because both font pages
// use this builder and their widgets must stay distinguishable.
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
    // Only the column of the lists takes up spare width; labels and swatches keep their size.
    grid->setColumnStretch(1, 1);
    return w;
}

// Puts both labels and both fields in a single row, where the name field takes the spare width and
// the size field stays narrow. Clicks are not connected here: the calling page lists the widgets
// as click targets and installs the event filter.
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
    w.nameLabel->setBuddy(w.name);
    w.sizeLabel->setBuddy(w.size);
    grid->addWidget(w.nameLabel, 0, 0);
    grid->addWidget(w.name, 0, 1);
    grid->addWidget(w.sizeLabel, 0, 2);
    grid->addWidget(w.size, 0, 3);
    grid->setColumnStretch(1, 1);
    // Children without a cursor of their own inherit this one, so the labels show the hand too and
    // the whole group looks clickable.
    box->setCursor(Qt::PointingHandCursor);
    return w;
}

} // namespace

void SettingsDialog::buildFontPage()
{
    fontPage = named(new QWidget, "fontPage");
    tabPages->addPage(fontPage, QStringLiteral("システムフォント関連"));
    auto *page = pageLayout(fontPage);

    QGroupBox *colors = group(fontPage, "colorGroup", QStringLiteral("色設定"));
    const ColorGroupWidgets c = colorGroup(colors, "textColorLabel", "textColorList", "textColorPanel", "backColorLabel", "backColorList", "backColorPanel", "colorPreview");
    textColorList = c.text;
    backColorList = c.back;
    textColorPanel = c.textPanel;
    backColorPanel = c.backPanel;
    colorPreview = c.preview;
    page->addWidget(colors);

    fontGroupBox = group(fontPage, "fontGroupBox", QStringLiteral("フォント"));
    const FontGroupWidgets f = fontGroup(fontGroupBox, "fontNameLabel", "fontNameField", "fontSizeLabel", "fontSizeField");
    fontNameLabel = f.nameLabel;
    fontSizeLabel = f.sizeLabel;
    fontNameField = f.name;
    fontSizeField = f.size;
    page->addWidget(fontGroupBox);
    // A click is delivered to the widget under the mouse, so the box, its labels and its fields
    // are all listed. eventFilter uses membership in this list to tell the main font from the
    // compact one; a widget added to the group must be added here to react like the rest.
    fontClickTargets = {fontGroupBox, fontNameLabel, fontSizeLabel, fontNameField, fontSizeField};

    QGroupBox *system = group(fontPage, "systemColorGroup", QStringLiteral("システムカラー設定"));
    auto *sl = groupLayout<QVBoxLayout>(system);
    systemColorBox = check(system, "systemColorBox", QStringLiteral("色設定を画面の[ﾌﾟﾛﾊﾟﾃｨ]で指定した色にする"));
    sl->addWidget(systemColorBox);
    page->addWidget(system);
    page->addStretch(1);

    for (QObject *o : fontClickTargets)
        o->installEventFilter(this);
    // activated reports a choice made by the user and not a change of index from code. fill can
    // therefore select rows without running these handlers, and calls the choose functions itself.
    connect(textColorList, &QComboBox::activated, this,
            [this](int index) { chooseTextColor(Settings::colorFromIndex(index)); });
    connect(backColorList, &QComboBox::activated, this,
            [this](int index) { chooseBackColor(Settings::colorFromIndex(index)); });
}

void SettingsDialog::buildCompactPage()
{
    compactPage = named(new QWidget, "compactPage");
    tabPages->addPage(compactPage, QStringLiteral("ひそりモード"));
    auto *page = pageLayout(compactPage);

    QGroupBox *place = group(compactPage, "placeGroup", QStringLiteral("画面位置選択"));
    auto *pl = groupLayout<QVBoxLayout>(place);
    // The seven places around a rectangle that stands for the screen; the
    // buttons share one parent, so checking one unchecks the others.
    auto *area = named(new QWidget(place), "placeArea");
    const QSize areaSize(240, 128);
    area->setFixedSize(areaSize);
    auto *screenShape = named(new QFrame(area), "screenShape");
    screenShape->setFrameStyle(QFrame::Box | QFrame::Plain);
    screenShape->setLineWidth(1);
    // With an area of 240 by 128 this gives x from 4 to 235 and y from 10 to 117, as QRect counts
    // its right and bottom edges as the last pixel inside.
    const QRect screenRect(4, 10, areaSize.width() - 8, areaSize.height() - 20);
    screenShape->setGeometry(screenRect);
    auto radio = [area](const char *name, const QString &caption) {
        auto *b = named(new QRadioButton(caption, area), name);
        // No layout manages these buttons, so each must take its natural size now; placeAt reads
        // that size to centre or right-align it.
        b->adjustSize();
        return b;
    };
    placeTopLeftButton = radio("placeTopLeftButton", QStringLiteral("左上"));
    placeTopButton = radio("placeTopButton", QStringLiteral("上"));
    placeTopRightButton = radio("placeTopRightButton", QStringLiteral("右上"));
    placeFreeButton = radio("placeFreeButton", QStringLiteral("任意"));
    placeBottomLeftButton = radio("placeBottomLeftButton", QStringLiteral("左下"));
    placeBottomButton = radio("placeBottomButton", QStringLiteral("下"));
    placeBottomRightButton = radio("placeBottomRightButton", QStringLiteral("右下"));
    const int inset = 8;
    // Columns and rows run from 0 to 2. For a button of 40 by 16, x is 4 + 8 = 12, 119 - 20 = 99
    // or 235 - 8 - 40 = 187, and y is 18, 63 - 8 = 55 or 117 - 8 - 16 = 93. The buttons thus stay
    // inside the frame whatever width the font gives their captions, as long as the captions are
    // short.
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
    placeAt(placeTopLeftButton, 0, 0);
    placeAt(placeTopButton, 1, 0);
    placeAt(placeTopRightButton, 2, 0);
    placeAt(placeFreeButton, 1, 1);
    placeAt(placeBottomLeftButton, 0, 2);
    placeAt(placeBottomButton, 1, 2);
    placeAt(placeBottomRightButton, 2, 2);
    // The frame overlaps the buttons, so it has to lie beneath them or it would cover them and
    // take their clicks.
    screenShape->lower();
    pl->addWidget(area, 0, Qt::AlignHCenter);
    page->addWidget(place);

    QGroupBox *text = group(compactPage, "stripTextGroup", QStringLiteral("テキスト表示"));
    auto *tl = groupLayout<QVBoxLayout>(text);
    stripWordWrapBox = check(text, "stripWordWrapBox", QStringLiteral("行を右端で折返す"));
    tl->addWidget(stripWordWrapBox);
    page->addWidget(text);
    page->addStretch(1);

    for (QRadioButton *b : {placeTopLeftButton, placeTopButton, placeTopRightButton, placeFreeButton, placeBottomLeftButton, placeBottomButton, placeBottomRightButton})
        connect(b, &QRadioButton::clicked, this, [this, b] { checkPlaceButton(b); });
}

// Mirrors buildFontPage with its own set of widgets, pending values and click targets, and adds
// the option that fill and storeAndClose tie to the useSystemFont setting.
void SettingsDialog::buildCompactFontPage()
{
    compactFontPage = named(new QWidget, "compactFontPage");
    tabPages->addPage(compactFontPage, QStringLiteral("ひそりモードフォント関連"));
    auto *page = pageLayout(compactFontPage);
    page->setSpacing(4);

    QGroupBox *colors = group(compactFontPage, "stripColorGroup", QStringLiteral("色設定"));
    const ColorGroupWidgets c = colorGroup(colors, "stripTextColorLabel", "stripTextColorList", "stripTextColorPanel", "stripBackColorLabel", "stripBackColorList", "stripBackColorPanel", "stripColorPreview");
    stripTextColorList = c.text;
    stripBackColorList = c.back;
    stripTextColorPanel = c.textPanel;
    stripBackColorPanel = c.backPanel;
    stripColorPreview = c.preview;
    page->addWidget(colors);

    stripFontGroupBox = group(compactFontPage, "stripFontGroupBox", QStringLiteral("フォント"));
    const FontGroupWidgets f = fontGroup(stripFontGroupBox, "stripFontNameLabel", "stripFontNameField", "stripFontSizeLabel", "stripFontSizeField");
    stripFontNameLabel = f.nameLabel;
    stripFontSizeLabel = f.sizeLabel;
    stripFontNameField = f.name;
    stripFontSizeField = f.size;
    page->addWidget(stripFontGroupBox);
    // Kept apart from fontClickTargets: a widget found in both lists would count as one of the
    // main font's, as eventFilter asks that list first.
    stripFontClickTargets = {stripFontGroupBox, stripFontNameLabel, stripFontSizeLabel, stripFontNameField, stripFontSizeField};

    QGroupBox *system = group(compactFontPage, "stripSystemColorGroup", QStringLiteral("システムカラー設定"));
    auto *sl = groupLayout<QVBoxLayout>(system);
    stripSystemColorBox = check(system, "stripSystemColorBox", QStringLiteral("色設定を画面の[ﾌﾟﾛﾊﾟﾃｨ]で指定した色にする"));
    sl->addWidget(stripSystemColorBox);
    page->addWidget(system);

    QGroupBox *font = group(compactFontPage, "systemFontGroup", QStringLiteral("システムフォント設定"));
    auto *fl = groupLayout<QVBoxLayout>(font);
    inheritFontBox = check(font, "inheritFontBox", QStringLiteral("システムフォントの設定を引き継ぐ"));
    fl->addWidget(inheritFontBox);
    page->addWidget(font);
    page->addStretch(1);

    for (QObject *o : stripFontClickTargets)
        o->installEventFilter(this);
    connect(stripTextColorList, &QComboBox::activated, this,
            [this](int index) { chooseStripTextColor(Settings::colorFromIndex(index)); });
    connect(stripBackColorList, &QComboBox::activated, this,
            [this](int index) { chooseStripBackColor(Settings::colorFromIndex(index)); });
}

// ---- Filling and storing -------------------------------------------------------

void SettingsDialog::fill()
{
    // The lists are set first, and the pending colours are then taken from the selected rows.
    // Swatch, preview and pending value therefore all follow the row in the list rather than the
    // value read from the settings. The choose calls cannot be dropped, because they alone give
    // the pending colours their first values.
    selectColor(textColorList, settings.textColor());
    selectColor(backColorList, settings.backColor());
    chooseTextColor(Settings::colorFromIndex(textColorList->currentIndex()));
    chooseBackColor(Settings::colorFromIndex(backColorList->currentIndex()));

    // The pending font lives in these members and the fields only show it. storeAndClose writes
    // the members, so a change of font must update both.
    chosenFontName = settings.fontName();
    chosenFontSize = settings.fontSize();
    inheritFontBox->setChecked(settings.useSystemFont());
    fontNameField->setText(chosenFontName);
    fontSizeField->setText(QString::number(chosenFontSize));

    // setValue shows a value outside the range as the nearer end.
    maxHistoryBox->setValue(settings.maxHistory());
    wrapColumnsBox->setValue(settings.wrapColumns());

    wordWrapBox->setChecked(settings.wordWrap());
    autoIndentBox->setChecked(settings.autoIndent());
    showFullPathBox->setChecked(settings.showFullPath());
    startCompactBox->setChecked(settings.startCompact());
    // Must come before restorePositionBox is set. Ticking this box runs updateRestorePosition,
    // which unticks a position box that is already ticked; in the reverse order a stored true for
    // both settings would lose the position.
    restoreSizeBox->setChecked(settings.restoreWindowSize());
    systemColorBox->setChecked(settings.useSystemColor());
    stripWordWrapBox->setChecked(settings.compactWordWrap());
    suppressExitDialogBox->setChecked(settings.suppressExitDialog());
    suppressReloadCheckBox->setChecked(settings.suppressReloadCheck());
    hideAppTitleBox->setChecked(settings.hideAppTitle());
    hideFileTitleBox->setChecked(settings.hideFileTitle());
    restorePositionBox->setChecked(settings.restorePosition());
    if (!settings.restorePosition())
        restorePositionBox->setEnabled(false);

    // The strip widgets stand for the settings whose names begin with compact; the steps are the
    // same as for the main colours above.
    selectColor(stripTextColorList, settings.compactTextColor());
    selectColor(stripBackColorList, settings.compactBackColor());
    chooseStripTextColor(Settings::colorFromIndex(stripTextColorList->currentIndex()));
    chooseStripBackColor(Settings::colorFromIndex(stripBackColorList->currentIndex()));

    chosenStripFontName = settings.compactFontName();
    chosenStripFontSize = settings.compactFontSize();
    stripSystemColorBox->setChecked(settings.compactUseSystemColor());
    stripFontNameField->setText(chosenStripFontName);
    stripFontSizeField->setText(QString::number(chosenStripFontSize));

    tabPages->setCurrentWidget(systemPage);
    // A starting choice only: fill does not read the stored position. onActivated selects the
    // matching button when the dialog is first shown.
    placeBottomButton->setChecked(true);
}

void SettingsDialog::storeAndClose()
{
    // A number still being typed counts as entered.
    maxHistoryBox->interpretText();
    wrapColumnsBox->interpretText();

    // Nothing is written to the settings before this point, so until OK is pressed all choices
    // exist only in the dialog.
    settings.setTextColor(chosenTextColor);
    settings.setBackColor(chosenBackColor);
    // The value is the one limited by the box. A stored history size of 25 is shown as 10, and
    // pressing OK writes 10 back even if the user never touched the field.
    settings.setMaxHistory(maxHistoryBox->value());
    settings.setFontName(chosenFontName);
    settings.setFontSize(chosenFontSize);
    settings.setUseSystemFont(inheritFontBox->isChecked());
    settings.setWordWrap(wordWrapBox->isChecked());
    settings.setAutoIndent(autoIndentBox->isChecked());
    settings.setStartCompact(startCompactBox->isChecked());
    settings.setShowFullPath(showFullPathBox->isChecked());
    settings.setUseSystemColor(systemColorBox->isChecked());
    settings.setWrapColumns(wrapColumnsBox->value());
    settings.setRestoreWindowSize(restoreSizeBox->isChecked());
    settings.setCompactWordWrap(stripWordWrapBox->isChecked());
    settings.setSuppressExitDialog(suppressExitDialogBox->isChecked());
    settings.setSuppressReloadCheck(suppressReloadCheckBox->isChecked());
    settings.setHideAppTitle(hideAppTitleBox->isChecked());
    settings.setHideFileTitle(hideFileTitleBox->isChecked());
    settings.setRestorePosition(restorePositionBox->isChecked());
    settings.setCompactTextColor(chosenStripTextColor);
    settings.setCompactBackColor(chosenStripBackColor);
    settings.setCompactFontName(chosenStripFontName);
    settings.setCompactFontSize(chosenStripFontSize);
    settings.setCompactUseSystemColor(stripSystemColorBox->isChecked());

    // These codes must agree with the switch in onActivated, which turns a stored code back into a
    // button. A new place needs an entry in both.
    const std::pair<QRadioButton *, qint32> places[] = {
        {placeBottomButton, 0}, {placeTopButton, 1}, {placeBottomLeftButton, 2}, {placeTopLeftButton, 3},
        {placeBottomRightButton, 4}, {placeTopRightButton, 5}, {placeFreeButton, 6},
    };
    // The buttons exclude each other, so the first checked one is the answer. If none were
    // checked, the stored position would stay as it was.
    for (const auto &[button, code] : places) {
        if (button->isChecked()) {
            settings.setCompactPosition(code);
            break;
        }
    }

    // The callbacks are optional and run after all settings are stored, so they can already read
    // the new values. The modified title is shown after the title has been updated, and the dialog
    // closes last.
    if (hostServices.updateTitle)
        hostServices.updateTitle();
    if (hostServices.showModifiedTitle)
        hostServices.showModifiedTitle();
    accept();
}

// Leaves the settings untouched; the pending values are simply not stored. Esc and the window's
// close button also end in reject by way of QDialog.
void SettingsDialog::cancel()
{
    reject();
}

// ---- Handlers ------------------------------------------------------------------

void SettingsDialog::showEvent(QShowEvent *event)
{
    // Centres the dialog on the owner's screen, or on the primary one without an owner. On a
    // screen of 1920 by 1080 that starts at x = 1920, a dialog of 400 by 300 would go to x = 1920
    // + 760 = 2680 and y = 390. Adding the screen's origin is what keeps it on the right monitor.
    if (!shownOnce) {
        QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->geometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
    }
    QDialog::showEvent(event);
    if (!shownOnce) {
        // Only the first time: a later return to the dialog (from the font
        // dialog or another program) must not undo the user's choice.
        shownOnce = true;
        onActivated();
        acceptButton->setFocus();
    }
}

// Selects the place stored in the settings, replacing the button fill had checked. It runs once,
// on first show; running it again would overwrite a place the user has picked but not yet stored.
// An unknown code falls to the bottom button, so a stored 9 is saved as 0 on OK.
void SettingsDialog::onActivated()
{
    QRadioButton *b;
    switch (settings.compactPosition()) {
    case 1: b = placeTopButton; break;
    case 2: b = placeBottomLeftButton; break;
    case 3: b = placeTopLeftButton; break;
    case 4: b = placeBottomRightButton; break;
    case 5: b = placeTopRightButton; break;
    case 6: b = placeFreeButton; break;
    default: b = placeBottomButton; break;
    }
    b->setChecked(true);
}

namespace {

// Runs the font dialog on name and size; true when the user confirmed.
bool chooseFont(const SettingsDialogServices &services, QWidget *owner, QString &name, qint32 &size)
{
    if (!services.chooseFont)
        return false;
    // The host works on a copy, so name and size change only after the user confirms. Without a
    // callback, or after a cancel, the caller's values stay as they were.
    FontChoice font{name, size};
    if (!services.chooseFont(owner, font))
        return false;
    name = font.name;
    size = font.size;
    return true;
}

} // namespace

// Focus moves to OK only after a confirmed choice; otherwise it stays where it was. The fields are
// rewritten in both cases, which after a cancel just shows the unchanged font again.
void SettingsDialog::chooseMainFont()
{
    if (chooseFont(hostServices, this, chosenFontName, chosenFontSize))
        acceptButton->setFocus();
    fontNameField->setText(chosenFontName);
    fontSizeField->setText(QString::number(chosenFontSize));
}

void SettingsDialog::chooseStripFont()
{
    if (chooseFont(hostServices, this, chosenStripFontName, chosenStripFontSize))
        acceptButton->setFocus();
    stripFontNameField->setText(chosenStripFontName);
    stripFontSizeField->setText(QString::number(chosenStripFontSize));
}

void SettingsDialog::checkPlaceButton(QRadioButton *button)
{
    button->setChecked(true);
}

// Runs when restoreSizeBox changes state. Ticking it with the position box unticked only makes
// that box available, so the user still has to tick it. Unticking it disables and clears the
// position box, so that storeAndClose stores false for it.
void SettingsDialog::updateRestorePosition()
{
    if (restoreSizeBox->isChecked() && !restorePositionBox->isChecked()) {
        restorePositionBox->setEnabled(true);
    } else {
        restorePositionBox->setEnabled(false);
        restorePositionBox->setChecked(false);
    }
}

// Serves two groups of widgets: the number edits, where unwanted keys are swallowed, and the font
// groups, where a click or Space opens the font dialog. Returning true ends the event here;
// whatever is not handled goes on to QDialog.
bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && digitOnlyFields.contains(watched)) {
        // Only digits and Backspace are typed into the numbers; keys that
        // type nothing (arrows, Delete, shortcuts) go on as usual.
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Characters below 0x20 are control characters and pass: Backspace gives 0x08, and Ctrl+V
        // typically 0x16. Of the rest only 0 to 9 get through, so a letter, a space or a minus
        // sign is dropped, and so is a full-width digit, whose code lies above that of 9.
        if (!text.isEmpty() && text.at(0).unicode() >= 0x20 && !(text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')))
            return true;
    }
    // The main list is tested first, and the result also decides which of the two fonts the dialog
    // will edit.
    const bool main = fontClickTargets.contains(watched);
    const bool font = main || stripFontClickTargets.contains(watched);
    // Space on a focused font field opens the font dialog as a click does.
    if (font && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
        && (watched == fontNameField || watched == fontSizeField || watched == stripFontNameField || watched == stripFontSizeField)) {
        if (main)
            chooseMainFont();
        else
            chooseStripFont();
        return true;
    }
    if (font && event->type() == QEvent::MouseButtonRelease) {
        auto *e = static_cast<QMouseEvent *>(event);
        auto *w = static_cast<QWidget *>(watched);
        // As with a button, the release counts only if the mouse is still over the widget, so the
        // user can drag off it to change their mind.
        if (e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint())) {
            if (main)
                chooseMainFont();
            else
                chooseStripFont();
            // Ending the event here also keeps a label's release from passing on to the group box
            // behind it, which is a click target as well and would open the dialog a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Pending colours -----------------------------------------------------------

namespace {

// Sets both colours in the preview's own palette, where a line edit takes Text for its characters
// and Base for its background. The palette also serves as memory: the choose functions read back
// the colour they are not changing.
void showColors(QLineEdit *preview, const QColor &text, const QColor &back)
{
    QPalette p = preview->palette();
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, back);
    preview->setPalette(p);
}

// These two give paintColor the application's Text or Base colour, where swatches give the Button
// colour and list samples the Window colour, so each is matched to the place it is drawn in.
QColor previewTextColor(Color c) { return paintColor(c, QGuiApplication::palette().color(QPalette::Text)); }
QColor previewBackColor(Color c) { return paintColor(c, QGuiApplication::palette().color(QPalette::Base)); }

} // namespace

// Shows the colour in swatch and preview and keeps it as pending. The background is read from the
// preview and passed back unchanged, so text and background can be chosen in either order.
void SettingsDialog::chooseTextColor(Color c)
{
    fillPanel(textColorPanel, c);
    showColors(colorPreview, previewTextColor(c), colorPreview->palette().color(QPalette::Base));
    chosenTextColor = c;
}

// The counterpart for the background: here the text colour is read back from the preview and kept.
void SettingsDialog::chooseBackColor(Color c)
{
    fillPanel(backColorPanel, c);
    showColors(colorPreview, colorPreview->palette().color(QPalette::Text), previewBackColor(c));
    chosenBackColor = c;
}

// Works on the compact mode's own swatch, preview and pending colour, so choices on one font page
// do not show on the other.
void SettingsDialog::chooseStripTextColor(Color c)
{
    fillPanel(stripTextColorPanel, c);
    showColors(stripColorPreview, previewTextColor(c), stripColorPreview->palette().color(QPalette::Base));
    chosenStripTextColor = c;
}

// Keeps the compact preview's text colour while replacing its background; the pending value
// reaches the settings through setCompactBackColor on OK.
void SettingsDialog::chooseStripBackColor(Color c)
{
    fillPanel(stripBackColorPanel, c);
    showColors(stripColorPreview, stripColorPreview->palette().color(QPalette::Text), previewBackColor(c));
    chosenStripBackColor = c;
}
