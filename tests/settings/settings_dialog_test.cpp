/*
 * Drives a real settings dialog through its Qt widgets and checks both what it shows and what it
 * writes back to the Settings object it was opened over. A test fills the fixture's config first,
 * then calls open(), finds controls by object name, clicks or types, presses OK or Cancel, and
 * reads config again. The font dialog and the two title updates are replaced by callbacks that log
 * into calls and fontRequests; these logs and config last for a whole test, even when it opens
 * several dialogs. Whole-settings comparisons go through one plain value type, and the rule for
 * typed numbers is also tested alone, with no dialog.
 */
#include "settings/SettingsDialog.h"

#include "settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include "settings/MultiRowTabWidget.h"
#include "settings/NumberBox.h"
#include <QTest>
#include <QAccessible>
#include <algorithm>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The settings the dialog shows and stores, as one comparable value.
struct Shown
{
    // The member order is tied to the initializer list in of(), which fills this aggregate by
    // position. Move or add a member in both places together.
    bool restorePosition, restoreWindowSize;
    qint32 maxHistory;
    QString fontName;
    qint32 fontSize, wrapColumns;
    bool useSystemFont;
    Color textColor, backColor;
    bool useSystemColor, wordWrap, compactWordWrap, autoIndent, startCompact;
    qint32 compactPosition;
    QString compactFontName;
    qint32 compactFontSize;
    Color compactTextColor, compactBackColor;
    bool compactUseSystemColor, showFullPath, suppressExitDialog, suppressReloadCheck, hideAppTitle, hideFileTitle;

    // Reads each value through its getter, so the result is a snapshot that later changes to the
    // settings don't touch. A setting left out here is simply not compared: an aggregate member
    // without an initializer gets the same empty value on both sides, and the tests would still
    // pass.
    static Shown of(const Settings &c)
    {
        return Shown{c.restorePosition(), c.restoreWindowSize(), c.maxHistory(), c.fontName(), c.fontSize(),
                     c.wrapColumns(), c.useSystemFont(), c.textColor(), c.backColor(), c.useSystemColor(),
                     c.wordWrap(), c.compactWordWrap(), c.autoIndent(), c.startCompact(), c.compactPosition(),
                     c.compactFontName(), c.compactFontSize(), c.compactTextColor(), c.compactBackColor(),
                     c.compactUseSystemColor(), c.showFullPath(), c.suppressExitDialog(),
                     c.suppressReloadCheck(), c.hideAppTitle(), c.hideFileTitle()};
    }
    // The defaulted comparison goes member by member, so a new member joins it by itself. A
    // mismatch tells only that something differs, not which setting.
    friend bool operator==(const Shown &, const Shown &) = default;
};

// Fixture shared by the dialog tests. GoogleTest builds a new one for each test, so settings, logs
// and the dialog never carry over from one test to the next, only from one open() to the next
// within a test.
class SettingsDialogTest : public testing::Test
{
protected:
    // Stands before dialog because members are destroyed in reverse order: the dialog, which
    // writes into these settings on OK, goes first.
    Settings config;
    std::unique_ptr<SettingsDialog> dialog;
    // Names of the callbacks in the order they ran. open() doesn't clear it, so a test with
    // several dialogs looks at the end of the list or expects the total.
    QStringList calls;
    // The font handed in with each request, noted before the answer overwrites it. It shows which
    // font the dialog believed to be current.
    QList<FontChoice> fontRequests;
    // The font dialog's answer: a font, or none for Cancel.
    std::optional<FontChoice> fontAnswer;

    // Builds and shows a dialog over the present state of config, so settings have to be changed
    // before this call to appear in the controls. A second call replaces the earlier dialog, and
    // widget pointers obtained from that one must not be used afterwards.
    void open()
    {
        SettingsDialogServices s;
        // The font argument works both ways: it arrives holding the current font and leaves
        // holding the chosen one. With no fontAnswer the callback returns false and leaves the
        // argument as it came, which is how Cancel looks to the dialog.
        s.chooseFont = [this](QWidget *, FontChoice &f) {
            fontRequests.append(f);
            calls << QStringLiteral("font");
            if (!fontAnswer)
                return false;
            f = *fontAnswer;
            return true;
        };
        s.updateTitle = [this] { calls << QStringLiteral("updateTitle"); };
        s.showModifiedTitle = [this] { calls << QStringLiteral("showModifiedTitle"); };
        dialog = std::make_unique<SettingsDialog>(config, s);
        dialog->show();
        // Handles the events that showing the window has queued, so that the tests act on a dialog
        // that is laid out.
        QCoreApplication::processEvents();
    }

    // Looks through all descendants for one with both the type W and the object name; a right name
    // on a widget of another type is not found. EXPECT is used because ASSERT contains a plain
    // return, which doesn't compile in a function that returns a value. The name is printed with
    // the failure.
    template<typename W>
    W *get(const char *name)
    {
        W *w = dialog->findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QCheckBox *box(const char *name) { return get<QCheckBox>(name); }

    void clickOk() { QTest::mouseClick(get<QPushButton>("acceptButton"), Qt::LeftButton); }
    void clickCancel() { QTest::mouseClick(get<QPushButton>("cancelButton"), Qt::LeftButton); }
    // Clicks in the middle of the width, 4 pixels below the top edge: a widget 100 pixels wide is
    // hit at (50, 4). For a group box that is up by its title.
    void clickOn(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, 4)); }

    // Chooses list entry index as the user does (the list's activation).
    void choose(QComboBox *list, int index)
    {
        // Setting the index from code doesn't emit activated(), which Qt keeps for a choice made
        // by the user. The signal is therefore emitted by hand, after the index is set so that a
        // slot reading the list sees the new entry.
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    // The dialog shows colours through widget palettes: the panel's Window role here, and the
    // preview's Text and Base roles in the two helpers below. If the dialog began to paint colours
    // another way, these helpers would have to follow.
    static QColor panelColor(QFrame *panel) { return panel->palette().color(QPalette::Window); }
    static QColor previewText(QLineEdit *e) { return e->palette().color(QPalette::Text); }
    static QColor previewBack(QLineEdit *e) { return e->palette().color(QPalette::Base); }
};

} // namespace

// Pins the window frame and the pages. Other tests switch pages by number, so the page order
// checked here is what makes index 3 the compactPage and index 4 the compactFontPage.
TEST_F(SettingsDialogTest, HasItsFixedShapeTitleAndFocus)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("環境設定"));
    EXPECT_EQ(dialog->size(), QSize(302, 344));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dialog->focusWidget(), get<QPushButton>("acceptButton"));

    auto *pages = get<MultiRowTabWidget>("tabPages");
    const QStringList tabs = {QStringLiteral("システム設定１"), QStringLiteral("システム設定２"),
                              QStringLiteral("システムフォント関連"), QStringLiteral("ひそりモード"),
                              QStringLiteral("ひそりモードフォント関連")};
    const char *pageNames[] = {"systemPage", "dialogPage", "fontPage", "compactPage", "compactFontPage"};
    // Stops the test on a wrong count, since the loop below dereferences the page at each index.
    ASSERT_EQ(pages->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pages->tabText(i), tabs[i]);
        EXPECT_EQ(pages->widget(i)->objectName(), QString::fromLatin1(pageNames[i]));
    }
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("systemPage"));
    EXPECT_EQ(get<QPushButton>("acceptButton")->text(), QStringLiteral("OK"));
    EXPECT_EQ(get<QPushButton>("cancelButton")->text(), QStringLiteral("Cancel"));
}

// Checks texts in tables of object name and caption, one table per widget type because get() needs
// the type. The captions must match character for character, including half-width kana and
// full-width stops. The names are used by the other tests as well, so renaming a control means
// changing them there too.
TEST_F(SettingsDialogTest, EveryControlCarriesItsNameAndCaption)
{
    open();
    const std::pair<const char *, QString> checks[] = {
        {"wordWrapBox", QStringLiteral("行を右端で折返す")},
        {"autoIndentBox", QStringLiteral("ｵｰﾄｲﾝﾃﾞﾝﾄをおこなう")},
        {"startCompactBox", QStringLiteral("ひそりモードで起動する")},
        {"restoreSizeBox", QStringLiteral("前回起動時のウィンドウサイズを復元する")},
        {"restorePositionBox", QStringLiteral("前回起動時の表示位置を復元する")},
        {"suppressReloadCheckBox", QStringLiteral("ファイルの自動チェックを抑制する。")},
        {"suppressExitDialogBox", QStringLiteral("終了時のダイアログ表示を抑制する。")},
        {"hideAppTitleBox", QStringLiteral("アプリケーション名の表示を抑制する。")},
        {"hideFileTitleBox", QStringLiteral("ファイル名の表示を抑制する。")},
        {"showFullPathBox", QStringLiteral("フルパスで表示する")},
        {"systemColorBox", QStringLiteral("色設定を画面の[ﾌﾟﾛﾊﾟﾃｨ]で指定した色にする")},
        {"stripWordWrapBox", QStringLiteral("行を右端で折返す")},
        {"stripSystemColorBox", QStringLiteral("色設定を画面の[ﾌﾟﾛﾊﾟﾃｨ]で指定した色にする")},
        {"inheritFontBox", QStringLiteral("システムフォントの設定を引き継ぐ")},
    };
    for (const auto &[name, caption] : checks)
        EXPECT_EQ(box(name)->text(), caption) << name;

    const std::pair<const char *, QString> groups[] = {
        {"historyGroup", QStringLiteral("ファイルの履歴")}, {"wrapGroup", QStringLiteral("折り返し文字数")},
        {"textGroup", QStringLiteral("テキスト表示")}, {"startGroup", QStringLiteral("起動")},
        {"suppressGroup", QStringLiteral("抑制")}, {"pathGroup", QStringLiteral("ファイルパス表示")},
        {"colorGroup", QStringLiteral("色設定")}, {"fontGroupBox", QStringLiteral("フォント")},
        {"systemColorGroup", QStringLiteral("システムカラー設定")}, {"placeGroup", QStringLiteral("画面位置選択")},
        {"stripTextGroup", QStringLiteral("テキスト表示")}, {"stripColorGroup", QStringLiteral("色設定")},
        {"stripFontGroupBox", QStringLiteral("フォント")}, {"stripSystemColorGroup", QStringLiteral("システムカラー設定")},
        {"systemFontGroup", QStringLiteral("システムフォント設定")},
    };
    for (const auto &[name, caption] : groups)
        EXPECT_EQ(get<QGroupBox>(name)->title(), caption) << name;

    const std::pair<const char *, QString> labels[] = {
        {"maxHistoryLabel", QStringLiteral("保持数")}, {"wrapColumnsLabel", QStringLiteral("文字数")},
        {"textColorLabel", QStringLiteral("文字色")}, {"backColorLabel", QStringLiteral("背景色")},
        {"fontNameLabel", QStringLiteral("フォント名")}, {"fontSizeLabel", QStringLiteral("ポイント")},
        {"stripTextColorLabel", QStringLiteral("文字色")}, {"stripBackColorLabel", QStringLiteral("背景色")},
        {"stripFontNameLabel", QStringLiteral("フォント名")}, {"stripFontSizeLabel", QStringLiteral("ポイント")},
    };
    for (const auto &[name, caption] : labels)
        EXPECT_EQ(get<QLabel>(name)->text(), caption) << name;
    // Each label names its control for a screen reader: the control is
    // labelled by it (a list box's own name is its value, as Qt gives it).
    for (const auto &[name, caption] : labels) {
        QLabel *labelWidget = get<QLabel>(name);
        // Has to be fatal: the next line hands the buddy to the accessibility lookup and uses the
        // result at once.
        ASSERT_NE(labelWidget->buddy(), nullptr) << name;
        // Asks from the control's side which objects label it. Each entry pairs an interface with
        // a relation, and one entry whose object is this very label is enough.
        const auto labelledBy = QAccessible::queryAccessibleInterface(labelWidget->buddy())->relations(QAccessible::Label);
        EXPECT_TRUE(std::any_of(labelledBy.begin(), labelledBy.end(),
                                [&](const auto &r) { return r.first->object() == labelWidget; }))
            << name;
    }

    const std::pair<const char *, QString> radios[] = {
        {"placeTopLeftButton", QStringLiteral("左上")}, {"placeTopButton", QStringLiteral("上")},
        {"placeTopRightButton", QStringLiteral("右上")}, {"placeFreeButton", QStringLiteral("任意")},
        {"placeBottomLeftButton", QStringLiteral("左下")}, {"placeBottomButton", QStringLiteral("下")},
        {"placeBottomRightButton", QStringLiteral("右下")},
    };
    for (const auto &[name, caption] : radios)
        EXPECT_EQ(get<QRadioButton>(name)->text(), caption) << name;

    for (const char *name : {"textColorList", "backColorList", "stripTextColorList", "stripBackColorList"}) {
        auto *list = get<QComboBox>(name);
        EXPECT_FALSE(list->isEditable()) << name;
        // The 44 entries have indexes 0 to 43. The three names below pin the start, a late entry
        // and the end of the order, which matters because other tests choose colours by index.
        ASSERT_EQ(list->count(), 44) << name;
        EXPECT_EQ(list->itemText(0), QStringLiteral("clScrollBar"));
        EXPECT_EQ(list->itemText(40), QStringLiteral("clLtGray"));
        EXPECT_EQ(list->itemText(43), QStringLiteral("clNone"));
    }
    for (const char *name : {"textColorPanel", "backColorPanel", "stripTextColorPanel", "stripBackColorPanel"})
        EXPECT_EQ(get<QFrame>(name)->size(), QSize(24, 24)) << name;
    for (const char *name : {"colorPreview", "stripColorPreview"}) {
        auto *preview = get<QLineEdit>(name);
        EXPECT_EQ(preview->text(), QStringLiteral("ABCabcあいアイ亜井"));
        EXPECT_EQ(preview->font().family(), QStringLiteral("ＭＳ ゴシック"));
        EXPECT_EQ(preview->font().pixelSize(), 12);
        // The preview can't be reached with the Tab key, so it doesn't interrupt the way through
        // the real controls.
        EXPECT_FALSE(preview->focusPolicy() & Qt::TabFocus) << name;
    }
    // These limits are the source of the expected values elsewhere: a stored history of 11 opens
    // as 10 and one of 0 as 1, while wrap columns of 500 open as 100 and of -4 as 0.
    EXPECT_EQ(get<QSpinBox>("maxHistoryBox")->minimum(), 1);
    EXPECT_EQ(get<QSpinBox>("maxHistoryBox")->maximum(), 10);
    EXPECT_EQ(get<QSpinBox>("wrapColumnsBox")->minimum(), 0);
    EXPECT_EQ(get<QSpinBox>("wrapColumnsBox")->maximum(), 100);
    EXPECT_FALSE(get<QSpinBox>("maxHistoryBox")->wrapping());
    EXPECT_NE(get<QLineEdit>("maxHistoryField"), nullptr);
    EXPECT_NE(get<QLineEdit>("wrapColumnsField"), nullptr);
}

// Filling and storing over the settings: what the dialog can show comes back
// unchanged, the rest as the dialog shows it.
TEST_F(SettingsDialogTest, OkStoresWhatWasFilledIn)
{
    // set prepares the settings before the dialog opens. expect is then applied to a copy of them,
    // so it states only the difference OK should make. For "history above the range", set stores
    // 11, the copy starts at 11, and expect turns it into 10.
    struct Row
    {
        const char *what;
        std::function<void(Settings &)> set;
        std::function<void(Settings &)> expect; // the settings after OK
    };
    // Stands for no difference: the settings must come back as they were set.
    auto same = [](Settings &) {};
    const Row rows[] = {
        {"defaults", same, same},
        {"everything switched on",
         [](Settings &c) {
             c.setRestoreWindowSize(true);
             c.setRestorePosition(true);
             c.setUseSystemFont(true);
             c.setUseSystemColor(true);
             c.setWordWrap(true);
             c.setCompactWordWrap(true);
             c.setAutoIndent(true);
             c.setStartCompact(true);
             c.setCompactUseSystemColor(true);
             c.setShowFullPath(true);
             c.setSuppressExitDialog(true);
             c.setSuppressReloadCheck(true);
             c.setHideAppTitle(true);
             c.setHideFileTitle(true);
             c.setMaxHistory(3);
             c.setWrapColumns(40);
             c.setFontName(QStringLiteral("ＭＳ 明朝"));
             c.setFontSize(14);
             c.setCompactFontName(QStringLiteral("IPAGothic"));
             c.setCompactFontSize(11);
             c.setTextColor(clRed);
             c.setBackColor(clNone);
             c.setCompactTextColor(clHighlightText);
             c.setCompactBackColor(clNavy);
             // 6 is the highest place code that survives; the rows for -1 and 7 below both come
             // back as 0.
             c.setCompactPosition(6);
         },
         same},
        {"history above the range", [](Settings &c) { c.setMaxHistory(11); }, [](Settings &c) { c.setMaxHistory(10); }},
        {"history below the range", [](Settings &c) { c.setMaxHistory(0); }, [](Settings &c) { c.setMaxHistory(1); }},
        {"wrap above the range", [](Settings &c) { c.setWrapColumns(500); }, [](Settings &c) { c.setWrapColumns(100); }},
        {"wrap below the range", [](Settings &c) { c.setWrapColumns(-4); }, [](Settings &c) { c.setWrapColumns(0); }},
        {"unknown place -1", [](Settings &c) { c.setCompactPosition(-1); }, [](Settings &c) { c.setCompactPosition(0); }},
        {"unknown place 7", [](Settings &c) { c.setCompactPosition(7); }, [](Settings &c) { c.setCompactPosition(0); }},
        {"light grey is silver", [](Settings &c) { c.setBackColor(clLtGray); }, same},
        {"default colours keep",
         [](Settings &c) {
             // clDefault has no entry in the colour lists, so the list opens with nothing
             // selected. OK must still keep the colour and not store one taken from the empty
             // selection.
             c.setTextColor(clDefault);
             c.setCompactBackColor(clDefault);
         },
         same},
        {"size without position", [](Settings &c) { c.setRestoreWindowSize(true); }, same},
        {"position without size", [](Settings &c) { c.setRestorePosition(true); }, same},
    };
    // Goes through the valid place codes 0 to 6 one by one, so two buttons sharing a code or a
    // code without a button would show up.
    for (int code = 0; code <= 6; ++code) {
        config = Settings();
        config.setCompactPosition(code);
        open();
        clickOk();
        EXPECT_EQ(config.compactPosition(), code);
    }
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // Starts again from default settings, as config still holds what the row before stored.
        config = Settings();
        r.set(config);
        // The copy is taken before the dialog opens, because OK writes into config itself.
        Settings expected = config;
        r.expect(expected);
        open();
        clickOk();
        EXPECT_TRUE(Shown::of(config) == Shown::of(expected));
        // calls has grown with every dialog opened so far, so only its last two entries belong to
        // this OK. Their order counts: the title is updated first, then the modified title is
        // shown.
        EXPECT_EQ(calls.mid(calls.size() - 2), (QStringList{QStringLiteral("updateTitle"), QStringLiteral("showModifiedTitle")}));
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
}

// Follows a stored colour to the places that show it: list entry, panel and preview. clLtGray
// appears as clSilver, the same colour under another name, although the list has an entry for
// both. clDefault selects no entry, index -1, while the pending colour still holds it.
TEST_F(SettingsDialogTest, ShowsTheColoursByName)
{
    config.setTextColor(clLtGray);
    config.setBackColor(clDefault);
    config.setCompactTextColor(clYellow);
    config.setCompactBackColor(clWindowText);
    open();
    EXPECT_EQ(get<QComboBox>("textColorList")->currentText(), QStringLiteral("clSilver"));
    EXPECT_EQ(get<QComboBox>("backColorList")->currentIndex(), -1);
    EXPECT_EQ(get<QComboBox>("stripTextColorList")->currentText(), QStringLiteral("clYellow"));
    EXPECT_EQ(get<QComboBox>("stripBackColorList")->currentText(), QStringLiteral("clWindowText"));
    EXPECT_EQ(dialog->pendingTextColor(), clSilver);
    EXPECT_EQ(dialog->pendingBackColor(), clDefault);
    EXPECT_EQ(panelColor(get<QFrame>("textColorPanel")), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(previewText(get<QLineEdit>("colorPreview")), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(panelColor(get<QFrame>("stripTextColorPanel")), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(previewText(get<QLineEdit>("stripColorPreview")), QColor(0xFF, 0xFF, 0x00));
    // A system colour has no fixed RGB value, so the expected one is looked up at run time.
    EXPECT_EQ(previewBack(get<QLineEdit>("stripColorPreview")), systemColor(syscolor::WindowText));
}

// Chooses a colour in each of the four lists and checks the two halves of the work: panels and
// previews change at once, while config changes only on OK. Four different colours are used so
// that a mixed-up list, panel or preview can't go unnoticed.
TEST_F(SettingsDialogTest, PickedColoursShowAtOnceAndAreStoredOnOk)
{
    open();
    // Kept for the comparison below: recolouring the preview must not change its font.
    const QFont previewFont = get<QLineEdit>("colorPreview")->font();
    choose(get<QComboBox>("textColorList"), 34); // clRed
    choose(get<QComboBox>("backColorList"), 42); // clWhite
    choose(get<QComboBox>("stripTextColorList"), 37); // clBlue
    choose(get<QComboBox>("stripBackColorList"), 36); // clYellow
    EXPECT_EQ(panelColor(get<QFrame>("textColorPanel")), QColor(255, 0, 0));
    EXPECT_EQ(previewText(get<QLineEdit>("colorPreview")), QColor(255, 0, 0));
    EXPECT_EQ(panelColor(get<QFrame>("backColorPanel")), QColor(255, 255, 255));
    EXPECT_EQ(previewBack(get<QLineEdit>("colorPreview")), QColor(255, 255, 255));
    EXPECT_EQ(previewText(get<QLineEdit>("stripColorPreview")), QColor(0, 0, 255));
    EXPECT_EQ(previewBack(get<QLineEdit>("stripColorPreview")), QColor(255, 255, 0));
    EXPECT_EQ(get<QLineEdit>("colorPreview")->font(), previewFont);
    EXPECT_EQ(config.textColor(), clWindowText); // nothing stored yet
    clickOk();
    EXPECT_EQ(config.textColor(), clRed);
    EXPECT_EQ(config.backColor(), clWhite);
    EXPECT_EQ(config.compactTextColor(), clBlue);
    EXPECT_EQ(config.compactBackColor(), clYellow);
}

// Walks through the ways to open the font dialog: a click on a field, on a label or on the group
// box, and the Space key. The requests are counted as they come, and config keeps the old font
// until OK.
TEST_F(SettingsDialogTest, FontChoiceGoesThroughTheFontDialog)
{
    config.setFontName(QStringLiteral("ＭＳ 明朝"));
    config.setFontSize(12);
    open();
    auto *name = get<QLineEdit>("fontNameField");
    auto *size = get<QLineEdit>("fontSizeField");
    EXPECT_EQ(name->text(), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(size->text(), QStringLiteral("12"));
    EXPECT_EQ(name->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(size->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    // A cancelled choice rewrites the fields with what they showed.
    name->setText(QString());
    clickOn(name);
    ASSERT_EQ(fontRequests.size(), 1);
    // The name field was blanked before the click, yet the request still carries the full font.
    // The dialog thus works from a font it holds itself and uses the field only to show it.
    EXPECT_EQ(fontRequests[0], (FontChoice{QStringLiteral("ＭＳ 明朝"), 12}));
    EXPECT_EQ(name->text(), QStringLiteral("ＭＳ 明朝"));

    fontAnswer = FontChoice{QStringLiteral("IPAGothic"), 16};
    clickOn(get<QLabel>("fontSizeLabel"));
    EXPECT_EQ(name->text(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(size->text(), QStringLiteral("16"));
    // The click on a font control must not leave the focus there; it is on OK afterwards.
    EXPECT_EQ(dialog->focusWidget(), get<QPushButton>("acceptButton"));
    EXPECT_EQ(config.fontName(), QStringLiteral("ＭＳ 明朝"));

    // The compact editor's font has its own group and fields.
    fontAnswer = FontChoice{QStringLiteral("ＭＳ Ｐゴシック"), 10};
    // Page 4 holds the compact font controls and is brought to the front before they are clicked.
    get<MultiRowTabWidget>("tabPages")->setCurrentIndex(4);
    clickOn(get<QGroupBox>("stripFontGroupBox"));
    EXPECT_EQ(get<QLineEdit>("stripFontNameField")->text(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(get<QLineEdit>("stripFontSizeField")->text(), QStringLiteral("10"));
    // The three are the cancelled request, the one from the label and this one.
    EXPECT_EQ(fontRequests.size(), 3);
    // Space on a focused field opens it too.
    fontAnswer.reset();
    // With the answer reset this request is cancelled, so the values stored below must still be
    // those of the earlier choices.
    QTest::keyClick(get<QLineEdit>("stripFontSizeField"), Qt::Key_Space);
    EXPECT_EQ(fontRequests.size(), 4);

    clickOk();
    EXPECT_EQ(config.fontName(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(config.fontSize(), 16);
    EXPECT_EQ(config.compactFontName(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(config.compactFontSize(), 10);
}

// Covers how the position box depends on the size box, first as the dialog opens and then after
// clicks. On opening, the position setting alone decides: the box is checked and enabled if it is
// set, and unchecked and disabled if not, whatever the size setting says.
TEST_F(SettingsDialogTest, PositionFollowsTheSizeCheckBox)
{
    struct Row
    {
        bool size, position;
        bool checked, enabled; // restorePositionBox as it opens
    } rows[] = {
        {false, false, false, false},
        {true, false, false, false},
        {false, true, true, true},
        {true, true, true, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.size << r.position);
        config = Settings();
        config.setRestoreWindowSize(r.size);
        config.setRestorePosition(r.position);
        open();
        EXPECT_EQ(box("restorePositionBox")->isChecked(), r.checked);
        EXPECT_EQ(box("restorePositionBox")->isEnabled(), r.enabled);
    }

    // Size without position: unchecking and checking the size enables it.
    config = Settings();
    // Opens with size checked and position disabled. The first click unchecks size and position
    // stays disabled; the second checks size and position becomes enabled.
    config.setRestoreWindowSize(true);
    open();
    box("restoreSizeBox")->click();
    EXPECT_FALSE(box("restorePositionBox")->isEnabled());
    box("restoreSizeBox")->click();
    EXPECT_TRUE(box("restorePositionBox")->isEnabled());
    box("restorePositionBox")->click();
    EXPECT_TRUE(box("restorePositionBox")->isChecked());
    // Unchecking the size always disables and unchecks the position.
    box("restoreSizeBox")->click();
    EXPECT_FALSE(box("restorePositionBox")->isEnabled());
    EXPECT_FALSE(box("restorePositionBox")->isChecked());
    clickOk();
    EXPECT_FALSE(config.restoreWindowSize());
    EXPECT_FALSE(config.restorePosition());

    // Position without size: checking the size disables and unchecks it.
    config = Settings();
    // The opposite start: position opens checked and enabled with size unchecked. Here checking
    // size switches position off, whereas above it switched it on, so the outcome depends on the
    // state the position box was in.
    config.setRestorePosition(true);
    open();
    box("restoreSizeBox")->click();
    EXPECT_FALSE(box("restorePositionBox")->isChecked());
    EXPECT_FALSE(box("restorePositionBox")->isEnabled());
}

// Code 3 opens with the top left button and the bottom right button stores 4, so the codes don't
// run in the order in which the buttons are listed here.
TEST_F(SettingsDialogTest, PlacementButtonsAreExclusive)
{
    config.setCompactPosition(3);
    open();
    EXPECT_TRUE(get<QRadioButton>("placeTopLeftButton")->isChecked());
    // Page 3 holds the placement buttons; it is made current so that the mouse click goes to a
    // visible button.
    get<MultiRowTabWidget>("tabPages")->setCurrentIndex(3);
    QTest::mouseClick(get<QRadioButton>("placeBottomRightButton"), Qt::LeftButton);
    // Counts the checked buttons, since seeing the new one checked wouldn't prove that the old one
    // was released.
    int checked = 0;
    for (const char *n : {"placeTopLeftButton", "placeTopButton", "placeTopRightButton", "placeFreeButton", "placeBottomLeftButton", "placeBottomButton", "placeBottomRightButton"})
        checked += get<QRadioButton>(n)->isChecked();
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(get<QRadioButton>("placeBottomRightButton")->isChecked());
    clickOk();
    EXPECT_EQ(config.compactPosition(), 4);
}

// Types into the edit fields inside the number boxes, key by key, to check which characters get
// through and which value is stored.
TEST_F(SettingsDialogTest, NumbersTakeDigitsOnly)
{
    open();
    auto *edit = get<QLineEdit>("wrapColumnsField");
    edit->setFocus();
    edit->selectAll();
    // The keys arrive one at a time: a, the minus, x and the space are refused, and 4 and 5 make
    // 45. Because the old text was selected, the digits replace it instead of being added to it.
    QTest::keyClicks(edit, QStringLiteral("a-4x5 "));
    EXPECT_EQ(edit->text(), QStringLiteral("45"));
    EXPECT_EQ(get<QSpinBox>("wrapColumnsBox")->value(), 45);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("4"));

    // Text that is empty leaves the value it had.
    auto *hist = get<QLineEdit>("maxHistoryField");
    hist->setFocus();
    hist->selectAll();
    QTest::keyClick(hist, Qt::Key_Backspace);
    EXPECT_TRUE(hist->text().isEmpty());
    clickOk();
    EXPECT_EQ(config.wrapColumns(), 4); // stored as typed; the next start makes it 0
    // config was not set in this test, so 5 is the default history, kept because the emptied field
    // gives no new value.
    EXPECT_EQ(config.maxHistory(), 5);
}

// Typing passes through shorter numbers that may themselves be in range: 15 begins as 1, and 500
// as 5 and 50. None of these may be stored when the finished number is out of range; the value
// from before the typing must come back.
TEST_F(SettingsDialogTest, ANumberTypedOutsideTheRangeLeavesTheValueItHadBefore)
{
    config.setMaxHistory(5);
    config.setWrapColumns(30);
    open();
    // Selects the old text first so that the typing replaces it, and returns the field so that a
    // caller can check its text straight away.
    const auto typeInto = [this](const char *field, const QString &text) {
        auto *edit = get<QLineEdit>(field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        return edit;
    };
    EXPECT_EQ(typeInto("maxHistoryField", QStringLiteral("15"))->text(), QStringLiteral("15")) << "every digit is taken";
    EXPECT_EQ(typeInto("wrapColumnsField", QStringLiteral("500"))->text(), QStringLiteral("500"));
    clickOk();
    EXPECT_EQ(config.maxHistory(), 5) << "not 1: 15 is outside 1 to 10";
    EXPECT_EQ(config.wrapColumns(), 30) << "not 50: 500 is outside 0 to 100";

    // The field shows the value again once it is taken; a number in the
    // range is taken as typed, also after one outside it.
    open();
    auto *hist = typeInto("maxHistoryField", QStringLiteral("12"));
    get<QLineEdit>("wrapColumnsField")->setFocus(); // the focus leaves: the value is taken
    EXPECT_EQ(hist->text(), QStringLiteral("5"));
    typeInto("maxHistoryField", QStringLiteral("8"));
    typeInto("wrapColumnsField", QStringLiteral("100"));
    clickOk();
    EXPECT_EQ(config.maxHistory(), 8);
    EXPECT_EQ(config.wrapColumns(), 100);
}

// Tests the rule behind the number fields directly, with the range 1 to 10. Digits that give no
// value in the range, and empty text, are Intermediate: they may stand in the field but don't
// count as a value. Anything other than digits is Invalid, which also rules out a minus sign and a
// trailing space. The twenty-digit row is too large for a 64-bit integer and must still come out
// as Intermediate; 07 shows that a leading zero is accepted.
TEST(TypedNumbers, AreValuesInsideTheRangeAndNoValueOutsideIt)
{
    const struct { const char *text; QValidator::State state; } rows[] = {
        {"", QValidator::Intermediate},  {"0", QValidator::Intermediate}, {"1", QValidator::Acceptable},
        {"10", QValidator::Acceptable},  {"15", QValidator::Intermediate}, {"99999999999999999999", QValidator::Intermediate},
        {"07", QValidator::Acceptable},  {"a", QValidator::Invalid},      {"-1", QValidator::Invalid},
        {"1 ", QValidator::Invalid},
    };
    for (const auto &r : rows)
        EXPECT_EQ(typedNumberState(QString::fromLatin1(r.text), 1, 10), r.state) << r.text;
}

// Changes controls of every kind and then cancels, comparing the settings with a snapshot taken
// before the dialog opened.
TEST_F(SettingsDialogTest, CancelAfterChangesStoresNothing)
{
    config.setCompactPosition(2);
    const Shown before = Shown::of(config);
    open();
    for (const char *n : {"wordWrapBox", "autoIndentBox", "startCompactBox", "restoreSizeBox", "suppressReloadCheckBox", "suppressExitDialogBox",
                          "hideAppTitleBox", "hideFileTitleBox", "showFullPathBox", "systemColorBox", "stripWordWrapBox",
                          "stripSystemColorBox", "inheritFontBox"})
        box(n)->click();
    choose(get<QComboBox>("textColorList"), 34);
    choose(get<QComboBox>("stripBackColorList"), 30);
    get<QSpinBox>("maxHistoryBox")->setValue(9);
    get<QSpinBox>("wrapColumnsBox")->setValue(70);
    get<QRadioButton>("placeTopButton")->click();
    fontAnswer = FontChoice{QStringLiteral("IPAMincho"), 20};
    clickOn(get<QLineEdit>("fontSizeField"));
    clickCancel();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(Shown::of(config) == before);
    // The single entry comes from the font click. Had Cancel run either title callback, the list
    // would be longer.
    EXPECT_EQ(calls, QStringList{QStringLiteral("font")});

    // Esc is Cancel.
    open();
    box("wordWrapBox")->click();
    // The key goes to the dialog itself and not to a control. The word wrap box was changed just
    // before, so a wrongly stored value would show in config.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(config.wordWrap());
}

// Pictures of the pages for looking at the layout: HEDIT_SHOT_DIR=dir.
TEST_F(SettingsDialogTest, PagesForTheEye)
{
    const QString dir = qEnvironmentVariable("HEDIT_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set HEDIT_SHOT_DIR to write the pictures";
    // Settings that make the pictures tell more: size without position shows the disabled position
    // box, and the two colours stand out in the panels and preview.
    config.setRestoreWindowSize(true);
    config.setTextColor(clNavy);
    config.setBackColor(clYellow);
    open();
    auto *pages = get<MultiRowTabWidget>("tabPages");
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        // Lets the page change take effect before the dialog is drawn into the picture. The files
        // are numbered by page index, from page0.png to page4.png for the five pages.
        QCoreApplication::processEvents();
        dialog->grab().save(QDir(dir).filePath(QStringLiteral("page%1.png").arg(i)));
    }
}
