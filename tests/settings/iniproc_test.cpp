#include "settings/IniProc.h"

#include "settings/TextConfig.h"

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
#include "settings/PageControl.h"
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The settings the dialog shows and stores, as one comparable value.
struct Shown
{
    bool restorePosition, restoreWindowSize;
    qint32 maxHistory;
    QString fontName;
    qint32 fontSize, wrapColumns;
    bool useSystemFont;
    TColor textColor, backColor;
    bool useSystemColor, wordWrap, compactWordWrap, autoIndent, startCompact;
    qint32 compactPosition;
    QString compactFontName;
    qint32 compactFontSize;
    TColor compactTextColor, compactBackColor;
    bool compactUseSystemColor, showFullPath, suppressExitDialog, suppressReloadCheck, hideAppTitle, hideFileTitle;

    static Shown of(const TTextConfig &c)
    {
        return Shown{c.RestorePosition, c.RestoreWindowSize, c.MaxHistory, c.FontName, c.FontSize,
                     c.WrapColumns, c.UseSystemFont, c.TextColor, c.BackColor, c.UseSystemColor,
                     c.WordWrap, c.CompactWordWrap, c.AutoIndent, c.StartCompact, c.CompactPosition,
                     c.CompactFontName, c.CompactFontSize, c.CompactTextColor, c.CompactBackColor,
                     c.CompactUseSystemColor, c.ShowFullPath, c.SuppressExitDialog,
                     c.SuppressReloadCheck, c.HideAppTitle, c.HideFileTitle};
    }
    friend bool operator==(const Shown &, const Shown &) = default;
};

// Holds everything one test shares with its dialog. GoogleTest makes a new fixture for each test,
// but inside one test config, calls and fontRequests carry over from one open() to the next.
class IniProcTest : public testing::Test
{
protected:
    // Declared before dialog, so it is destroyed after the dialog that works on it.
    TTextConfig config;
    std::unique_ptr<TIniProc> dialog;
    // Names of the service calls in the order they came, over all dialogs opened in the test.
    QStringList calls;
    // The font each request started from, copied before the answer overwrites it.
    QList<FontChoice> fontRequests;
    // The font dialog's answer: a font, or none for Cancel.
    std::optional<FontChoice> fontAnswer;

    // Builds a dialog over the current config and shows it without a modal loop, so the test goes
    // on while it is visible. A second call replaces the earlier dialog, and widget pointers taken
    // from that one are no longer valid. Pending events are handled before returning, which lets
    // the first show and layout work finish before clicks are sent.
    void open()
    {
        IniProcServices s;
        // Plays the font dialog. With no answer set it returns false and leaves the caller's font
        // as it was; otherwise it writes the answer through the reference and returns true. The
        // request is recorded in both cases, so a cancelled choice counts too.
        s.chooseFont = [this](QWidget *, FontChoice &f) {
            fontRequests.append(f);
            calls << QStringLiteral("font");
            if (!fontAnswer)
                return false;
            f = *fontAnswer;
            return true;
        };
        s.updateTitle = [this] { calls << QStringLiteral("UpdateTitle"); };
        s.showModifiedTitle = [this] { calls << QStringLiteral("ShowModifiedTitle"); };
        dialog = std::make_unique<TIniProc>(config, s);
        dialog->show();
        QCoreApplication::processEvents();
    }

    // Finds a control by type and object name, so renaming an object in the dialog breaks the
    // tests that use it. An ASSERT cannot be used in a function that returns a value; EXPECT_NE
    // reports the name and null is returned.
    template<typename W>
    W *get(const char *name)
    {
        W *w = dialog->findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QCheckBox *box(const char *name) { return get<QCheckBox>(name); }

    void clickOk() { QTest::mouseClick(get<QPushButton>("Btn_Exit"), Qt::LeftButton); }
    void clickCancel() { QTest::mouseClick(get<QPushButton>("Btn_Cancel"), Qt::LeftButton); }
    // Clicks in the middle of the width, 4 pixels below the top edge. The widget is given
    // directly, so this works for labels and group boxes as well as fields.
    void clickOn(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, 4)); }

    // Chooses list entry index as the user does (the list's activation).
    void choose(QComboBox *list, int index)
    {
        // setCurrentIndex from code does not emit activated, which Qt keeps for choices by the
        // user. The signal is therefore emitted by hand after the index is set, so a handler that
        // reads the list sees the new entry.
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    // The colour helpers read the palette and not pixels: Window is the panel's fill, Text and
    // Base are the preview's letters and background.
    static QColor panelColor(QFrame *panel) { return panel->palette().color(QPalette::Window); }
    static QColor previewText(QLineEdit *e) { return e->palette().color(QPalette::Text); }
    static QColor previewBack(QLineEdit *e) { return e->palette().color(QPalette::Base); }
};

} // namespace

TEST_F(IniProcTest, HasItsFixedShapeTitleAndFocus)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("環境設定"));
    EXPECT_EQ(dialog->size(), QSize(302, 344));
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dialog->focusWidget(), get<QPushButton>("Btn_Exit"));

    auto *pages = get<TPageControl>("PC_Option");
    const QStringList tabs = {QStringLiteral("システム設定１"), QStringLiteral("システム設定２"),
                              QStringLiteral("システムフォント関連"), QStringLiteral("ひそりモード"),
                              QStringLiteral("ひそりモードフォント関連")};
    const char *pageNames[] = {"TS_System", "TS_Dialog", "TS_Font", "TS_HMode", "TS_HFont"};
    // A fatal check, because the loop below dereferences widget(i) for five pages.
    ASSERT_EQ(pages->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pages->tabText(i), tabs[i]);
        EXPECT_EQ(pages->widget(i)->objectName(), QString::fromLatin1(pageNames[i]));
    }
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TS_System"));
    EXPECT_EQ(get<QPushButton>("Btn_Exit")->text(), QStringLiteral("OK"));
    EXPECT_EQ(get<QPushButton>("Btn_Cancel")->text(), QStringLiteral("Cancel"));
}

TEST_F(IniProcTest, EveryControlCarriesItsNameAndCaption)
{
    open();
    // Several captions occur twice, once for the main editor and once for the compact one, such as
    // those of cb_WordWrap and cb_HMWWrap. The object name is what tells the two controls apart.
    const std::pair<const char *, QString> checks[] = {
        {"cb_WordWrap", QStringLiteral("行を右端で折返す")},
        {"CB_AutoIndent", QStringLiteral("ｵｰﾄｲﾝﾃﾞﾝﾄをおこなう")},
        {"cb_HMode", QStringLiteral("ひそりモードで起動する")},
        {"cb_ReWinSize", QStringLiteral("前回起動時のウィンドウサイズを復元する")},
        {"cb_Position", QStringLiteral("前回起動時の表示位置を復元する")},
        {"cb_ReloadDlg", QStringLiteral("ファイルの自動チェックを抑制する。")},
        {"cb_EndDlg", QStringLiteral("終了時のダイアログ表示を抑制する。")},
        {"cb_TitleBar", QStringLiteral("アプリケーション名の表示を抑制する。")},
        {"cb_FileBar", QStringLiteral("ファイル名の表示を抑制する。")},
        {"cb_FullPath", QStringLiteral("フルパスで表示する")},
        {"CB_SystemColor", QStringLiteral("色設定を画面の[ﾌﾟﾛﾊﾟﾃｨ]で指定した色にする")},
        {"cb_HMWWrap", QStringLiteral("行を右端で折返す")},
        {"CB_HSystemColor", QStringLiteral("色設定を画面の[ﾌﾟﾛﾊﾟﾃｨ]で指定した色にする")},
        {"cb_SystemFontSet", QStringLiteral("システムフォントの設定を引き継ぐ")},
    };
    for (const auto &[name, caption] : checks)
        EXPECT_EQ(box(name)->text(), caption) << name;

    const std::pair<const char *, QString> groups[] = {
        {"GroupBox2", QStringLiteral("ファイルの履歴")}, {"GroupBox8", QStringLiteral("折り返し文字数")},
        {"GroupBox4", QStringLiteral("テキスト表示")}, {"GroupBox5", QStringLiteral("起動")},
        {"GroupBox11", QStringLiteral("抑制")}, {"GroupBox6", QStringLiteral("ファイルパス表示")},
        {"GroupBox1", QStringLiteral("色設定")}, {"gb_Font", QStringLiteral("フォント")},
        {"GroupBox7", QStringLiteral("システムカラー設定")}, {"GroupBox9", QStringLiteral("画面位置選択")},
        {"GroupBox10", QStringLiteral("テキスト表示")}, {"GroupBox12", QStringLiteral("色設定")},
        {"gb_HFont", QStringLiteral("フォント")}, {"GroupBox14", QStringLiteral("システムカラー設定")},
        {"GroupBox15", QStringLiteral("システムフォント設定")},
    };
    for (const auto &[name, caption] : groups)
        EXPECT_EQ(get<QGroupBox>(name)->title(), caption) << name;

    const std::pair<const char *, QString> labels[] = {
        {"lbl_Hist", QStringLiteral("保持数")}, {"LblStrNum", QStringLiteral("文字数")},
        {"lbl_scolor", QStringLiteral("文字色")}, {"lbl_bcolor", QStringLiteral("背景色")},
        {"lbl_FontName", QStringLiteral("フォント名")}, {"lbl_Point", QStringLiteral("ポイント")},
        {"lbl_hscolor", QStringLiteral("文字色")}, {"lbl_hbcolor", QStringLiteral("背景色")},
        {"lbl_HFontName", QStringLiteral("フォント名")}, {"lbl_HPoint", QStringLiteral("ポイント")},
    };
    for (const auto &[name, caption] : labels)
        EXPECT_EQ(get<QLabel>(name)->text(), caption) << name;

    const std::pair<const char *, QString> radios[] = {
        {"rb_LeftTop", QStringLiteral("左上")}, {"rb_Top", QStringLiteral("上")},
        {"rb_RightTop", QStringLiteral("右上")}, {"rb_Nini", QStringLiteral("任意")},
        {"rb_LeftBottom", QStringLiteral("左下")}, {"rb_Bottom", QStringLiteral("下")},
        {"rb_RightBottom", QStringLiteral("右下")},
    };
    for (const auto &[name, caption] : radios)
        EXPECT_EQ(get<QRadioButton>(name)->text(), caption) << name;

    // The four lists have the same 44 entries, indexes 0 to 43. Other tests pick colours by index,
    // so an entry added or moved in the middle changes what they choose.
    for (const char *name : {"cb_SColor", "cb_BColor", "cb_HSColor", "cb_HBColor"}) {
        auto *list = get<QComboBox>(name);
        EXPECT_FALSE(list->isEditable()) << name;
        ASSERT_EQ(list->count(), 44) << name;
        EXPECT_EQ(list->itemText(0), QStringLiteral("clScrollBar"));
        EXPECT_EQ(list->itemText(40), QStringLiteral("clLtGray"));
        EXPECT_EQ(list->itemText(43), QStringLiteral("clNone"));
    }
    for (const char *name : {"PlSColor", "PlBColor", "PlHSColor", "PlHBColor"})
        EXPECT_EQ(get<QFrame>(name)->size(), QSize(24, 24)) << name;
    for (const char *name : {"Red_Color", "Red_HColor"}) {
        auto *preview = get<QLineEdit>(name);
        EXPECT_EQ(preview->text(), QStringLiteral("ABCabcあいアイ亜井"));
        // QFont::family() gives the requested name, so this holds even where the font is not
        // installed. pixelSize() would be -1 if the size had been set in points.
        EXPECT_EQ(preview->font().family(), QStringLiteral("ＭＳ ゴシック"));
        EXPECT_EQ(preview->font().pixelSize(), 12);
        EXPECT_FALSE(preview->focusPolicy() & Qt::TabFocus) << name;
    }
    EXPECT_EQ(get<QSpinBox>("UD_MaxHist")->minimum(), 1);
    EXPECT_EQ(get<QSpinBox>("UD_MaxHist")->maximum(), 10);
    EXPECT_EQ(get<QSpinBox>("UD_MaxNum")->minimum(), 0);
    EXPECT_EQ(get<QSpinBox>("UD_MaxNum")->maximum(), 100);
    // Without wrapping, a step up from 10 stays at 10 and does not jump to 1.
    EXPECT_FALSE(get<QSpinBox>("UD_MaxHist")->wrapping());
    EXPECT_NE(get<QLineEdit>("Ed_MaxHist"), nullptr);
    EXPECT_NE(get<QLineEdit>("Ed_MaxNum"), nullptr);
}

// Filling and storing over the settings: what the dialog can show comes back
// unchanged, the rest as the dialog shows it.
TEST_F(IniProcTest, OkStoresWhatWasFilledIn)
{
    // One round trip: set prepares the settings before the dialog opens, and expect then changes a
    // copy of them into what OK should leave.
    struct Row
    {
        const char *what;
        std::function<void(TTextConfig &)> set;
        std::function<void(TTextConfig &)> expect; // the settings after OK
    };
    // For rows where the dialog has nothing to correct, so the settings should come back as they
    // were set.
    auto same = [](TTextConfig &) {};
    // Numbers outside the range end at the nearer limit, so 11 becomes 10 for the history and -4
    // becomes 0 for the wrap. An unknown place does not clamp: both -1 and 7 become 0. clDefault
    // has no list entry, and its row checks that an empty selection does not overwrite it.
    const Row rows[] = {
        {"defaults", same, same},
        {"everything switched on",
         [](TTextConfig &c) {
             // Every bool in Shown is true in this row. The main and compact fonts, sizes and
             // colours differ from each other, so a value stored in the wrong one of the pair
             // would show.
             c.RestoreWindowSize = c.RestorePosition = c.UseSystemFont = c.UseSystemColor = c.WordWrap = true;
             c.CompactWordWrap = c.AutoIndent = c.StartCompact = c.CompactUseSystemColor = c.ShowFullPath = true;
             c.SuppressExitDialog = c.SuppressReloadCheck = c.HideAppTitle = c.HideFileTitle = true;
             c.MaxHistory = 3;
             c.WrapColumns = 40;
             c.FontName = QStringLiteral("ＭＳ 明朝");
             c.FontSize = 14;
             c.CompactFontName = QStringLiteral("IPAGothic");
             c.CompactFontSize = 11;
             c.TextColor = clRed;
             c.BackColor = clNone;
             c.CompactTextColor = clHighlightText;
             c.CompactBackColor = clNavy;
             c.CompactPosition = 6;
         },
         same},
        {"history above the range", [](TTextConfig &c) { c.MaxHistory = 11; }, [](TTextConfig &c) { c.MaxHistory = 10; }},
        {"history below the range", [](TTextConfig &c) { c.MaxHistory = 0; }, [](TTextConfig &c) { c.MaxHistory = 1; }},
        {"wrap above the range", [](TTextConfig &c) { c.WrapColumns = 500; }, [](TTextConfig &c) { c.WrapColumns = 100; }},
        {"wrap below the range", [](TTextConfig &c) { c.WrapColumns = -4; }, [](TTextConfig &c) { c.WrapColumns = 0; }},
        {"unknown place -1", [](TTextConfig &c) { c.CompactPosition = -1; }, [](TTextConfig &c) { c.CompactPosition = 0; }},
        {"unknown place 7", [](TTextConfig &c) { c.CompactPosition = 7; }, [](TTextConfig &c) { c.CompactPosition = 0; }},
        {"light grey is silver", [](TTextConfig &c) { c.BackColor = clLtGray; }, same},
        {"default colours keep", [](TTextConfig &c) { c.TextColor = c.CompactBackColor = clDefault; }, same},
        {"size without position", [](TTextConfig &c) { c.RestoreWindowSize = true; }, same},
        {"position without size", [](TTextConfig &c) { c.RestorePosition = true; }, same},
    };
    // The seven valid places, 0 to 6, each have to survive opening and OK unchanged.
    for (int code = 0; code <= 6; ++code) {
        config = TTextConfig();
        config.CompactPosition = code;
        open();
        clickOk();
        EXPECT_EQ(config.CompactPosition, code);
    }
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        config = TTextConfig();
        r.set(config);
        // Copied after set and before the dialog opens, so expect has to name just the fields the
        // dialog corrects.
        TTextConfig expected = config;
        r.expect(expected);
        open();
        clickOk();
        EXPECT_TRUE(Shown::of(config) == Shown::of(expected));
        // calls keeps growing over the rows and the loop above, so the last two entries are the
        // ones from this OK. Their order is checked as well.
        EXPECT_EQ(calls.mid(calls.size() - 2), (QStringList{QStringLiteral("UpdateTitle"), QStringLiteral("ShowModifiedTitle")}));
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
}

TEST_F(IniProcTest, ShowsTheColoursByName)
{
    // clLtGray and clSilver are the same colour value, and both names are in the list. The stored
    // value selects clSilver, although clLtGray has its own entry at index 40.
    config.TextColor = clLtGray;
    config.BackColor = clDefault;
    config.CompactTextColor = clYellow;
    config.CompactBackColor = clWindowText;
    open();
    EXPECT_EQ(get<QComboBox>("cb_SColor")->currentText(), QStringLiteral("clSilver"));
    // No entry is selected for clDefault, but the pending colour still holds it, so OK can store
    // it back unchanged.
    EXPECT_EQ(get<QComboBox>("cb_BColor")->currentIndex(), -1);
    EXPECT_EQ(get<QComboBox>("cb_HSColor")->currentText(), QStringLiteral("clYellow"));
    EXPECT_EQ(get<QComboBox>("cb_HBColor")->currentText(), QStringLiteral("clWindowText"));
    EXPECT_EQ(dialog->pendingTextColor(), clSilver);
    EXPECT_EQ(dialog->pendingBackColor(), clDefault);
    EXPECT_EQ(panelColor(get<QFrame>("PlSColor")), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(previewText(get<QLineEdit>("Red_Color")), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(panelColor(get<QFrame>("PlHSColor")), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(previewText(get<QLineEdit>("Red_HColor")), QColor(0xFF, 0xFF, 0x00));
    // A system colour has no fixed RGB value, so the preview is compared with what systemColor
    // gives for the same entry.
    EXPECT_EQ(previewBack(get<QLineEdit>("Red_HColor")), systemColor(syscolor::WindowText));
}

TEST_F(IniProcTest, PickedColoursShowAtOnceAndAreStoredOnOk)
{
    open();
    // Kept to show that recolouring the preview leaves its font alone.
    const QFont previewFont = get<QLineEdit>("Red_Color")->font();
    choose(get<QComboBox>("cb_SColor"), 34); // clRed
    choose(get<QComboBox>("cb_BColor"), 42); // clWhite
    choose(get<QComboBox>("cb_HSColor"), 37); // clBlue
    choose(get<QComboBox>("cb_HBColor"), 36); // clYellow
    EXPECT_EQ(panelColor(get<QFrame>("PlSColor")), QColor(255, 0, 0));
    EXPECT_EQ(previewText(get<QLineEdit>("Red_Color")), QColor(255, 0, 0));
    EXPECT_EQ(panelColor(get<QFrame>("PlBColor")), QColor(255, 255, 255));
    EXPECT_EQ(previewBack(get<QLineEdit>("Red_Color")), QColor(255, 255, 255));
    EXPECT_EQ(previewText(get<QLineEdit>("Red_HColor")), QColor(0, 0, 255));
    EXPECT_EQ(previewBack(get<QLineEdit>("Red_HColor")), QColor(255, 255, 0));
    EXPECT_EQ(get<QLineEdit>("Red_Color")->font(), previewFont);
    // The pictures above already changed while config still has its default, so picked colours are
    // held by the dialog until OK.
    EXPECT_EQ(config.TextColor, clWindowText); // nothing stored yet
    clickOk();
    EXPECT_EQ(config.TextColor, clRed);
    EXPECT_EQ(config.BackColor, clWhite);
    EXPECT_EQ(config.CompactTextColor, clBlue);
    EXPECT_EQ(config.CompactBackColor, clYellow);
}

TEST_F(IniProcTest, FontChoiceGoesThroughTheFontDialog)
{
    config.FontName = QStringLiteral("ＭＳ 明朝");
    config.FontSize = 12;
    open();
    auto *name = get<QLineEdit>("Mem_FontName");
    auto *size = get<QLineEdit>("Mem_FontSize");
    EXPECT_EQ(name->text(), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(size->text(), QStringLiteral("12"));
    // The mask drops the vertical flags, so the comparison is about the horizontal alignment
    // alone.
    EXPECT_EQ(name->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(size->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    // A cancelled choice rewrites the fields with what they showed.
    name->setText(QString());
    // fontAnswer is still empty, so this request is cancelled. It starts from the pending font and
    // not from the field's text, which was just cleared, and the field gets its text back.
    clickOn(name);
    ASSERT_EQ(fontRequests.size(), 1);
    EXPECT_EQ(fontRequests[0], (FontChoice{QStringLiteral("ＭＳ 明朝"), 12}));
    EXPECT_EQ(name->text(), QStringLiteral("ＭＳ 明朝"));

    fontAnswer = FontChoice{QStringLiteral("IPAGothic"), 16};
    // A click on the label opens the same choice as a click on the field. The accepted font shows
    // in both fields and focus returns to OK, but config keeps the old name until OK.
    clickOn(get<QLabel>("lbl_Point"));
    EXPECT_EQ(name->text(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(size->text(), QStringLiteral("16"));
    EXPECT_EQ(dialog->focusWidget(), get<QPushButton>("Btn_Exit"));
    EXPECT_EQ(config.FontName, QStringLiteral("ＭＳ 明朝"));

    // The compact editor's font has its own group and fields.
    fontAnswer = FontChoice{QStringLiteral("ＭＳ Ｐゴシック"), 10};
    // Index 4 is TS_HFont, the page with the compact font fields; it is brought to the front
    // before its group is clicked.
    get<TPageControl>("PC_Option")->setCurrentIndex(4);
    clickOn(get<QGroupBox>("gb_HFont"));
    EXPECT_EQ(get<QLineEdit>("Mem_HFontName")->text(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(get<QLineEdit>("Mem_HFontSize")->text(), QStringLiteral("10"));
    EXPECT_EQ(fontRequests.size(), 3);
    // Space on a focused field opens it too.
    fontAnswer.reset();
    // This fourth request is cancelled, so the compact font accepted before it is what OK stores
    // below.
    QTest::keyClick(get<QLineEdit>("Mem_HFontSize"), Qt::Key_Space);
    EXPECT_EQ(fontRequests.size(), 4);

    clickOk();
    EXPECT_EQ(config.FontName, QStringLiteral("IPAGothic"));
    EXPECT_EQ(config.FontSize, 16);
    EXPECT_EQ(config.CompactFontName, QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(config.CompactFontSize, 10);
}

TEST_F(IniProcTest, PositionFollowsTheSizeCheckBox)
{
    // The opening state follows the stored position and not the size. With {true, false} the box
    // is disabled although the size is on, and with {false, true} it is enabled although the size
    // is off. The link between the two boxes acts when the size box is clicked.
    struct Row
    {
        bool size, position;
        bool checked, enabled; // cb_Position as it opens
    } rows[] = {
        {false, false, false, false},
        {true, false, false, false},
        {false, true, true, true},
        {true, true, true, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.size << r.position);
        config = TTextConfig();
        config.RestoreWindowSize = r.size;
        config.RestorePosition = r.position;
        open();
        EXPECT_EQ(box("cb_Position")->isChecked(), r.checked);
        EXPECT_EQ(box("cb_Position")->isEnabled(), r.enabled);
    }

    // Size without position: unchecking and checking the size enables it.
    config = TTextConfig();
    config.RestoreWindowSize = true;
    open();
    // The size box opens checked, so the first click clears it and the second sets it again.
    box("cb_ReWinSize")->click();
    EXPECT_FALSE(box("cb_Position")->isEnabled());
    box("cb_ReWinSize")->click();
    EXPECT_TRUE(box("cb_Position")->isEnabled());
    box("cb_Position")->click();
    EXPECT_TRUE(box("cb_Position")->isChecked());
    // Unchecking the size always disables and unchecks the position.
    box("cb_ReWinSize")->click();
    EXPECT_FALSE(box("cb_Position")->isEnabled());
    EXPECT_FALSE(box("cb_Position")->isChecked());
    clickOk();
    EXPECT_FALSE(config.RestoreWindowSize);
    EXPECT_FALSE(config.RestorePosition);

    // Position without size: checking the size disables and unchecks it.
    config = TTextConfig();
    config.RestorePosition = true;
    open();
    // Here the size box opens unchecked and the position enabled, so one click that turns the size
    // on takes the position away.
    box("cb_ReWinSize")->click();
    EXPECT_FALSE(box("cb_Position")->isChecked());
    EXPECT_FALSE(box("cb_Position")->isEnabled());
}

TEST_F(IniProcTest, PlacementButtonsAreExclusive)
{
    // Code 3 is the top left button and code 4 the bottom right one, so the codes do not follow
    // the order in which the buttons are listed below.
    config.CompactPosition = 3;
    open();
    EXPECT_TRUE(get<QRadioButton>("rb_LeftTop")->isChecked());
    get<TPageControl>("PC_Option")->setCurrentIndex(3);
    QTest::mouseClick(get<QRadioButton>("rb_RightBottom"), Qt::LeftButton);
    // isChecked() adds 1 for each checked button, so 1 means the click also released the top left
    // one.
    int checked = 0;
    for (const char *n : {"rb_LeftTop", "rb_Top", "rb_RightTop", "rb_Nini", "rb_LeftBottom", "rb_Bottom", "rb_RightBottom"})
        checked += get<QRadioButton>(n)->isChecked();
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(get<QRadioButton>("rb_RightBottom")->isChecked());
    clickOk();
    EXPECT_EQ(config.CompactPosition, 4);
}

TEST_F(IniProcTest, NumbersTakeDigitsOnly)
{
    open();
    auto *edit = get<QLineEdit>("Ed_MaxNum");
    edit->setFocus();
    edit->selectAll();
    // The letters, the minus sign and the space are refused and 4 and 5 are kept, so the spin box
    // reads 45. The Backspace then leaves 4.
    QTest::keyClicks(edit, QStringLiteral("a-4x5 "));
    EXPECT_EQ(edit->text(), QStringLiteral("45"));
    EXPECT_EQ(get<QSpinBox>("UD_MaxNum")->value(), 45);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("4"));

    // Text that is empty leaves the value it had.
    auto *hist = get<QLineEdit>("Ed_MaxHist");
    hist->setFocus();
    hist->selectAll();
    QTest::keyClick(hist, Qt::Key_Backspace);
    EXPECT_TRUE(hist->text().isEmpty());
    // OK comes while the history field is empty, so MaxHistory keeps the 5 it opened with.
    clickOk();
    EXPECT_EQ(config.WrapColumns, 4); // stored as typed; the next start makes it 0
    EXPECT_EQ(config.MaxHistory, 5);
}

TEST_F(IniProcTest, CancelAfterChangesStoresNothing)
{
    config.CompactPosition = 2;
    // Taken before the dialog opens, so an edit that reached config at any time before Cancel
    // would show in the comparison.
    const Shown before = Shown::of(config);
    open();
    for (const char *n : {"cb_WordWrap", "CB_AutoIndent", "cb_HMode", "cb_ReWinSize", "cb_ReloadDlg", "cb_EndDlg",
                          "cb_TitleBar", "cb_FileBar", "cb_FullPath", "CB_SystemColor", "cb_HMWWrap",
                          "CB_HSystemColor", "cb_SystemFontSet"})
        box(n)->click();
    choose(get<QComboBox>("cb_SColor"), 34);
    choose(get<QComboBox>("cb_HBColor"), 30);
    get<QSpinBox>("UD_MaxHist")->setValue(9);
    get<QSpinBox>("UD_MaxNum")->setValue(70);
    get<QRadioButton>("rb_Top")->click();
    fontAnswer = FontChoice{QStringLiteral("IPAMincho"), 20};
    // The font choice itself is accepted here, and Cancel of the settings dialog still has to drop
    // it.
    clickOn(get<QLineEdit>("Mem_FontSize"));
    clickCancel();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(Shown::of(config) == before);
    // The single entry is the font request: Cancel does not refresh the title.
    EXPECT_EQ(calls, QStringList{QStringLiteral("font")});

    // Esc is Cancel.
    open();
    box("cb_WordWrap")->click();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(config.WordWrap);
}

// Pictures of the pages for looking at the layout: HEDIT_SHOT_DIR=dir.
TEST_F(IniProcTest, PagesForTheEye)
{
    // Skipped unless the variable is set, so a normal run writes no files. The directory has to
    // exist, since saving a picture does not create it.
    const QString dir = qEnvironmentVariable("HEDIT_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set HEDIT_SHOT_DIR to write the pictures";
    config.RestoreWindowSize = true;
    config.TextColor = clNavy;
    config.BackColor = clYellow;
    open();
    auto *pages = get<TPageControl>("PC_Option");
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        // Lets the new page be laid out and shown before it is grabbed. The five pages become
        // page0.png to page4.png.
        QCoreApplication::processEvents();
        dialog->grab().save(QDir(dir).filePath(QStringLiteral("page%1.png").arg(i)));
    }
}
