/*
 * Drives the settings command through a real main window and checks that the choices reach the
 * settings object, both editors, the caption and the settings file. A test first calls create(),
 * then usually runSettings(), which hands the dialog to a function that fills it in and closes it;
 * the results are checked once the command has returned. Window and test share one settings
 * object, so a test can also change a value there directly and see when the editors take it over.
 */
#include "editor/MainWindow.h"

#include "compact/CompactStrip.h"
#include "support/FakeDialogs.h"
#include "support/FakeWorkArea.h"
#include "support/MainWindowSetupForTests.h"
#include "support/ModalDriver.h"
#include "support/ScriptedMessageBox.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"
#include "platform/MenuItem.h"
#include "textview/TextEdit.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

class DisplaySettingsTest : public testing::Test
{
protected:
    // Settings and window work inside this temporary directory, which is removed with the fixture.
    QTemporaryDir dir;
    Settings config;
    std::unique_ptr<MainWindow> window;
    ScriptedMessageBox boxes;
    FakeDialogs dialogs;
    FakeWorkArea screen; // 1280 x 770 above a 30-pixel panel

    QString settingsPath() const { return QDir::cleanPath(dir.filePath(QStringLiteral("HEdit.Ini"))); }
    // A file that cannot be opened reads as empty, so a save that never happened fails the
    // contains() checks.
    QByteArray settingsFile() const
    {
        QFile f(settingsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void create()
    {
        window = std::make_unique<MainWindow>(config, mainWindowSetupIn(dir));
        window->resize(640, 480);
    }

    TextEdit *main() const { return window->mainEditor(); }
    TextEdit *strip() const { return window->compactStrip()->editor(); }

    // Runs the settings command from its menu item; act works the dialog.
    void runSettings(std::function<void(QWidget *dialog)> act)
    {
        // The function has to be queued before the click, because the click runs the modal dialog
        // and comes back only when it has closed. For the same reason act must end with ok() or
        // cancel().
        onNextModal(std::move(act));
        window->menuItems().settingsItem->click();
    }
    template<typename W>
    static W *in(QWidget *dialog, const char *name)
    {
        // An EXPECT does not stop the test, and ASSERT cannot be used in a function that returns a
        // value. A wrong object name is therefore reported here, just before the caller
        // dereferences the null pointer.
        W *w = dialog->findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void choose(QWidget *dialog, const char *list, const char *colorName)
    {
        // QComboBox emits activated() only for a choice by the user, not for setCurrentIndex(), so
        // the signal is emitted by hand. A name missing from the list gives index -1, which clears
        // the selection.
        auto *c = in<QComboBox>(dialog, list);
        const int i = c->findText(QString::fromLatin1(colorName));
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    static void ok(QWidget *dialog) { QTest::mouseClick(in<QPushButton>(dialog, "acceptButton"), Qt::LeftButton); }
    static void cancel(QWidget *dialog) { QTest::mouseClick(in<QPushButton>(dialog, "cancelButton"), Qt::LeftButton); }

    void TearDown() override
    {
        // The window goes first, while the fakes still exist: they are declared after it and would
        // otherwise be destroyed before it.
        window.reset();
        EXPECT_TRUE(boxes.allAnswered()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    }
};

} // namespace

TEST_F(DisplaySettingsTest, ChosenColourAndFontShowAtOnceAndAreSaved)
{
    create();
    // Taken before the dialog opens, to check that the font request starts from the font in use.
    const FontChoice before{config.fontName, config.fontSize};
    dialogs.answerFont(FontChoice{QStringLiteral("IPAGothic"), 14});
    runSettings([](QWidget *d) {
        choose(d, "textColorList", "clRed");
        choose(d, "backColorList", "clYellow");
        // Clicking the field asks for a font, and the answer queued above is what comes back.
        QTest::mouseClick(in<QLineEdit>(d, "fontNameField"), Qt::LeftButton);
        ok(d);
    });
    // Stops the test here if no request came, since the next line reads element 0.
    ASSERT_EQ(dialogs.fontRequests.size(), 1);
    EXPECT_EQ(dialogs.fontRequests[0], before);
    EXPECT_EQ(config.textColor, clRed);
    EXPECT_EQ(main()->textColor(), QColor(255, 0, 0));
    EXPECT_EQ(main()->backgroundColor(), QColor(255, 255, 0));
    EXPECT_EQ(main()->font().family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(main()->fontHeight(), fontHeightFromSize(14));
    // The strip keeps its own font unless it takes the main one.
    EXPECT_EQ(strip()->font().family(), config.compactFontName);
    // Read while the window is still open, so the saving is due to the command and not to closing
    // the program.
    const QByteArray ini = settingsFile();
    EXPECT_TRUE(ini.contains("clRed")) << ini.constData();
    EXPECT_TRUE(ini.contains("clYellow")) << ini.constData();
    EXPECT_TRUE(ini.contains("IPAGothic")) << ini.constData();
}

TEST_F(DisplaySettingsTest, CancelStillSavesAndReapplies)
{
    create();
    // With the old file gone, whatever is found at the end was written by the cancelled dialog.
    QFile::remove(settingsPath());
    config.setTextColor(clBlue); // changed behind the editors' back
    runSettings([](QWidget *d) {
        choose(d, "textColorList", "clRed");
        cancel(d);
    });
    // Red was chosen but dropped by the cancel; the blue set beforehand stays, and now reaches
    // both editor and file.
    EXPECT_EQ(config.textColor, clBlue);
    EXPECT_EQ(main()->textColor(), QColor(0, 0, 255));
    EXPECT_TRUE(settingsFile().contains("clBlue"));
}

TEST_F(DisplaySettingsTest, TheDocumentStaysModifiedAndTheCaptionKeepsItsMarker)
{
    create();
    main()->setSelText(QStringLiteral("abc"));
    ASSERT_TRUE(window->document().markedModified());
    window->showModifiedTitle();
    ASSERT_TRUE(window->windowTitle().contains(QStringLiteral(" （更新）")));
    // Position 1 lies at neither end of "abc", so a caret reset to 0 or 3 by the wrap switch would
    // show.
    main()->setSelStart(1);
    // The opposite of the current setting, so that wrapping really switches whatever the default
    // is.
    const bool wrap = !config.wordWrap;
    runSettings([wrap](QWidget *d) {
        in<QCheckBox>(d, "wordWrapBox")->setChecked(wrap);
        in<QCheckBox>(d, "showFullPathBox")->click();
        ok(d);
    });
    EXPECT_TRUE(window->document().markedModified());
    EXPECT_FALSE(window->isTitleLocked());
    EXPECT_EQ(main()->wordWrap(), wrap);
    EXPECT_EQ(main()->selStart(), 1);
    // The title the dialog set follows the new settings and still tells
    // that the document is modified.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("新規作成 - ひそりエディタ （更新）"));
    EXPECT_EQ(window->applicationTitle(), QStringLiteral("ひそりエディタ"));

    // A clean document stays clean through the word-wrap switch.
    main()->setModified(false);
    // The control and the document each keep a modified flag, and both must be cleared for a clean
    // start.
    window->document().setMarkedModified(false);
    runSettings([wrap](QWidget *d) {
        in<QCheckBox>(d, "wordWrapBox")->setChecked(!wrap);
        ok(d);
    });
    EXPECT_FALSE(window->document().markedModified());
    EXPECT_EQ(main()->wordWrap(), !wrap);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ひそりエディタ")) << "a clean one shows no marker";
}

TEST_F(DisplaySettingsTest, SystemColoursComeAndGo)
{
    create();
    runSettings([](QWidget *d) {
        choose(d, "textColorList", "clMaroon");
        choose(d, "backColorList", "clAqua");
        in<QCheckBox>(d, "systemColorBox")->setChecked(true);
        in<QCheckBox>(d, "stripSystemColorBox")->setChecked(true);
        ok(d);
    });
    EXPECT_EQ(main()->backgroundColor(), systemColor(syscolor::Window));
    EXPECT_EQ(main()->textColor(), systemColor(syscolor::WindowText));
    EXPECT_EQ(strip()->backgroundColor(), systemColor(syscolor::Window));
    // Only the main editor's box is unticked. Maroon and aqua must come back, so the system
    // colours may not overwrite the chosen ones.
    runSettings([](QWidget *d) {
        in<QCheckBox>(d, "systemColorBox")->setChecked(false);
        ok(d);
    });
    EXPECT_EQ(main()->textColor(), QColor(0x80, 0, 0));
    EXPECT_EQ(main()->backgroundColor(), QColor(0, 255, 255));
}

TEST_F(DisplaySettingsTest, TheStripCanTakeTheMainFontButKeepsItsCompositionColours)
{
    create();
    // Main and strip get different colours, so each check below tells which of the two sets was
    // used.
    config.fontName = QStringLiteral("ＭＳ 明朝");
    config.fontSize = 12;
    config.textColor = clNavy;
    config.backColor = clSilver;
    config.compactTextColor = clLime;
    config.compactBackColor = clBlack;
    config.useSystemColor = config.compactUseSystemColor = false;
    runSettings([](QWidget *d) {
        in<QCheckBox>(d, "inheritFontBox")->setChecked(true);
        ok(d);
    });
    // The box that makes the strip take the main font is stored as useSystemFont, despite that
    // name.
    ASSERT_TRUE(config.useSystemFont);
    EXPECT_EQ(strip()->font().family(), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(strip()->fontHeight(), fontHeightFromSize(12));
    EXPECT_EQ(strip()->textColor(), QColor(0, 0, 0x80));
    EXPECT_EQ(strip()->backgroundColor(), QColor(0xC0, 0xC0, 0xC0));
    // Entry 0 keeps the strip's own lime on black, although its ordinary text now shows the main
    // editor's navy on silver.
    const ImeColors ime = strip()->imeColors();
    EXPECT_EQ(ime[0].text, QColor(0, 255, 0));
    EXPECT_EQ(ime[0].background, QColor(0, 0, 0));
    EXPECT_EQ(ime[1].text, QColor(0, 0, 0));
    EXPECT_EQ(ime[1].background, QColor(0, 255, 255));
    EXPECT_EQ(ime[1].effects, ImeColor::Protected);
    EXPECT_EQ(ime[3].effects, ImeColor::Bold);
    EXPECT_EQ(main()->imeColors()[2].text, QColor(0, 0, 0x80));
}

TEST_F(DisplaySettingsTest, StripHeightFollowsItsFont)
{
    create();
    struct Row
    {
        int size, height;
    } rows[] = {{9, 21}, {11, 27}, {12, 28}};
    for (const Row &r : rows) {
        // The setter changes only the settings; the two calls after it bring the size to the strip
        // without a dialog.
        config.setCompactFontSize(r.size);
        window->applyFonts();
        window->applyDefaultAttributes();
        EXPECT_EQ(strip()->height(), r.height) << r.size;
        const QRect rect = strip()->formatRect();
        EXPECT_EQ(rect.left(), 3);
        // fontHeightFromSize() gives a negative height, hence the minus sign: the rectangle's
        // lower edge lies 3 pixels beyond the font height.
        EXPECT_EQ(rect.top() + rect.height(), -fontHeightFromSize(r.size) + 3);
    }
}

TEST_F(DisplaySettingsTest, FixedWrapWidthIsIndependentOfTheWindow)
{
    create();
    main()->setText(QString(100, QLatin1Char('x')));
    runSettings([](QWidget *d) {
        in<QCheckBox>(d, "wordWrapBox")->setChecked(true);
        in<QSpinBox>(d, "wrapColumnsBox")->setValue(40);
        ok(d);
    });
    const int w = QFontMetrics(makeFont(config.fontName, config.fontSize, true)).horizontalAdvance(QLatin1Char('H'));
    // 40 columns give room for 41 letters "H" plus 3 pixels; with a letter 8 pixels wide that is
    // 331. QRect::right() is the last pixel inside, so 1 is added to get the edge.
    EXPECT_EQ(main()->formatRect().right() + 1, w * 41 + 3);
    EXPECT_EQ(main()->lines().count(), 3); // 40 + 40 + 20 characters
    // 260 pixels wider than before: the line count would drop if the wrap followed the window.
    window->resize(900, 480);
    window->applyWrapRect();
    EXPECT_EQ(main()->lines().count(), 3);

    // Without word wrap the rectangle is the whole client width.
    runSettings([](QWidget *d) {
        in<QCheckBox>(d, "wordWrapBox")->setChecked(false);
        ok(d);
    });
    EXPECT_EQ(main()->formatRect().right() + 1, main()->clientWidth());
    EXPECT_EQ(main()->lines().count(), 1);
}

TEST_F(DisplaySettingsTest, TheHiddenStripTakesItsNewPlace)
{
    create();
    ASSERT_FALSE(window->compactStrip()->isVisible());
    runSettings([](QWidget *d) {
        in<QRadioButton>(d, "placeTopButton")->click();
        ok(d);
    });
    EXPECT_EQ(config.compactPosition, 1);
    // The strip is moved although it is hidden, and spans the full width of the work area.
    EXPECT_EQ(window->compactStrip()->geometry().top(), 0);
    EXPECT_EQ(window->compactStrip()->geometry().width(), 1280);
    runSettings([](QWidget *d) {
        in<QRadioButton>(d, "placeBottomButton")->click();
        ok(d);
    });
    // The work area covers rows 0 to 769, and QRect::bottom() is the last row inside, so the frame
    // rests directly on the panel.
    EXPECT_EQ(window->compactStrip()->frameGeometry().bottom(), 769);
}
