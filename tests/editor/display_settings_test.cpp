#include "editor/MainForm.h"

#include "compact/CommandForm.h"
#include "support/FakeDialogs.h"
#include "support/FakeWorkArea.h"
#include "support/MainFormSetupForTests.h"
#include "support/ModalDriver.h"
#include "support/ScriptedMessageBox.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"
#include "platform/MenuItem.h"
#include "platform/richedit/RichEdit.h"
#include "settings/TextConfig.h"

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
    QTemporaryDir dir;
    TTextConfig config;
    std::unique_ptr<TMainForm> form;
    ScriptedMessageBox boxes;
    FakeDialogs dialogs;
    FakeWorkArea screen; // 1280 x 770 above a 30-pixel panel

    QString settingsPath() const { return QDir::cleanPath(dir.filePath(QStringLiteral("HEdit.Ini"))); }
    QByteArray settingsFile() const
    {
        QFile f(settingsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void create()
    {
        form = std::make_unique<TMainForm>(config, mainFormSetupIn(dir));
        form->resize(640, 480);
    }

    TRichEdit *main() const { return form->RTMain; }
    TRichEdit *strip() const { return form->CompactWindow->Edt_Comd; }

    // Runs the settings command from its menu item; act works the dialog.
    void runSettings(std::function<void(QWidget *dialog)> act)
    {
        onNextModal(std::move(act));
        form->IniProf->click();
    }
    template<typename W>
    static W *in(QWidget *dialog, const char *name)
    {
        W *w = dialog->findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void choose(QWidget *dialog, const char *list, const char *colorName)
    {
        auto *c = in<QComboBox>(dialog, list);
        const int i = c->findText(QString::fromLatin1(colorName));
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    static void ok(QWidget *dialog) { QTest::mouseClick(in<QPushButton>(dialog, "Btn_Exit"), Qt::LeftButton); }
    static void cancel(QWidget *dialog) { QTest::mouseClick(in<QPushButton>(dialog, "Btn_Cancel"), Qt::LeftButton); }

    void TearDown() override
    {
        form.reset();
        EXPECT_TRUE(boxes.allAnswered()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    }
};

} // namespace

TEST_F(DisplaySettingsTest, ChosenColourAndFontShowAtOnceAndAreSaved)
{
    create();
    const FontChoice before{config.FontName, config.FontSize};
    dialogs.answerFont(FontChoice{QStringLiteral("IPAGothic"), 14});
    runSettings([](QWidget *d) {
        choose(d, "cb_SColor", "clRed");
        choose(d, "cb_BColor", "clYellow");
        QTest::mouseClick(in<QLineEdit>(d, "Mem_FontName"), Qt::LeftButton);
        ok(d);
    });
    ASSERT_EQ(dialogs.fontRequests.size(), 1);
    EXPECT_EQ(dialogs.fontRequests[0], before);
    EXPECT_EQ(config.TextColor, clRed);
    EXPECT_EQ(main()->textColor(), QColor(255, 0, 0));
    EXPECT_EQ(main()->backgroundColor(), QColor(255, 255, 0));
    EXPECT_EQ(main()->font().family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(main()->fontHeight(), fontHeightFromSize(14));
    // The strip keeps its own font unless it takes the main one.
    EXPECT_EQ(strip()->font().family(), config.CompactFontName);
    const QByteArray ini = settingsFile();
    EXPECT_TRUE(ini.contains("clRed")) << ini.constData();
    EXPECT_TRUE(ini.contains("clYellow")) << ini.constData();
    EXPECT_TRUE(ini.contains("IPAGothic")) << ini.constData();
}

TEST_F(DisplaySettingsTest, CancelStillSavesAndReapplies)
{
    create();
    QFile::remove(settingsPath());
    config.SetTextColor(clBlue); // changed behind the editors' back
    runSettings([](QWidget *d) {
        choose(d, "cb_SColor", "clRed");
        cancel(d);
    });
    EXPECT_EQ(config.TextColor, clBlue);
    EXPECT_EQ(main()->textColor(), QColor(0, 0, 255));
    EXPECT_TRUE(settingsFile().contains("clBlue"));
}

TEST_F(DisplaySettingsTest, TheDocumentStaysModifiedAndTheCaptionKeepsItsMarker)
{
    create();
    main()->setSelText(QStringLiteral("abc"));
    ASSERT_TRUE(config.Modified);
    form->ShowModifiedTitle();
    ASSERT_TRUE(form->windowTitle().contains(QStringLiteral(" （更新）")));
    main()->setSelStart(1);
    const bool wrap = !config.WordWrap;
    runSettings([wrap](QWidget *d) {
        in<QCheckBox>(d, "cb_WordWrap")->setChecked(wrap);
        in<QCheckBox>(d, "cb_FullPath")->click();
        ok(d);
    });
    EXPECT_TRUE(config.Modified);
    EXPECT_FALSE(form->TitleLocked);
    EXPECT_EQ(main()->WordWrap(), wrap);
    EXPECT_EQ(main()->SelStart(), 1);
    // The title the dialog set follows the new settings and still tells
    // that the document is modified.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("新規作成 - ひそりエディタ （更新）"));
    EXPECT_EQ(form->applicationTitle(), QStringLiteral("ひそりエディタ"));

    // A clean document stays clean through the word-wrap switch.
    main()->setModified(false);
    config.SetModified(false);
    runSettings([wrap](QWidget *d) {
        in<QCheckBox>(d, "cb_WordWrap")->setChecked(!wrap);
        ok(d);
    });
    EXPECT_FALSE(config.Modified);
    EXPECT_EQ(main()->WordWrap(), !wrap);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ひそりエディタ")) << "a clean one shows no marker";
}

TEST_F(DisplaySettingsTest, SystemColoursComeAndGo)
{
    create();
    runSettings([](QWidget *d) {
        choose(d, "cb_SColor", "clMaroon");
        choose(d, "cb_BColor", "clAqua");
        in<QCheckBox>(d, "CB_SystemColor")->setChecked(true);
        in<QCheckBox>(d, "CB_HSystemColor")->setChecked(true);
        ok(d);
    });
    EXPECT_EQ(main()->backgroundColor(), systemColor(syscolor::Window));
    EXPECT_EQ(main()->textColor(), systemColor(syscolor::WindowText));
    EXPECT_EQ(strip()->backgroundColor(), systemColor(syscolor::Window));
    runSettings([](QWidget *d) {
        in<QCheckBox>(d, "CB_SystemColor")->setChecked(false);
        ok(d);
    });
    EXPECT_EQ(main()->textColor(), QColor(0x80, 0, 0));
    EXPECT_EQ(main()->backgroundColor(), QColor(0, 255, 255));
}

TEST_F(DisplaySettingsTest, TheStripCanTakeTheMainFontButKeepsItsCompositionColours)
{
    create();
    config.FontName = QStringLiteral("ＭＳ 明朝");
    config.FontSize = 12;
    config.TextColor = clNavy;
    config.BackColor = clSilver;
    config.CompactTextColor = clLime;
    config.CompactBackColor = clBlack;
    config.UseSystemColor = config.CompactUseSystemColor = false;
    runSettings([](QWidget *d) {
        in<QCheckBox>(d, "cb_SystemFontSet")->setChecked(true);
        ok(d);
    });
    ASSERT_TRUE(config.UseSystemFont);
    EXPECT_EQ(strip()->font().family(), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(strip()->fontHeight(), fontHeightFromSize(12));
    EXPECT_EQ(strip()->textColor(), QColor(0, 0, 0x80));
    EXPECT_EQ(strip()->backgroundColor(), QColor(0xC0, 0xC0, 0xC0));
    const TImeColors ime = strip()->imeColors();
    EXPECT_EQ(ime[0].text, QColor(0, 255, 0));
    EXPECT_EQ(ime[0].background, QColor(0, 0, 0));
    EXPECT_EQ(ime[1].text, QColor(0, 0, 0));
    EXPECT_EQ(ime[1].background, QColor(0, 255, 255));
    EXPECT_EQ(ime[1].effects, TImeColor::Protected);
    EXPECT_EQ(ime[3].effects, TImeColor::Bold);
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
        config.SetCompactFontSize(r.size);
        form->ApplyFonts();
        form->ApplyDefaultAttributes();
        EXPECT_EQ(strip()->height(), r.height) << r.size;
        const QRect rect = strip()->formatRect();
        EXPECT_EQ(rect.left(), 3);
        EXPECT_EQ(rect.top() + rect.height(), -fontHeightFromSize(r.size) + 3);
    }
}

TEST_F(DisplaySettingsTest, FixedWrapWidthIsIndependentOfTheWindow)
{
    create();
    main()->setText(QString(100, QLatin1Char('x')));
    runSettings([](QWidget *d) {
        in<QCheckBox>(d, "cb_WordWrap")->setChecked(true);
        in<QSpinBox>(d, "UD_MaxNum")->setValue(40);
        ok(d);
    });
    const int w = QFontMetrics(makeFont(config.FontName, config.FontSize, true)).horizontalAdvance(QLatin1Char('H'));
    EXPECT_EQ(main()->formatRect().right() + 1, w * 41 + 3);
    EXPECT_EQ(main()->Lines().Count(), 3); // 40 + 40 + 20 characters
    form->resize(900, 480);
    form->ApplyWrapRect();
    EXPECT_EQ(main()->Lines().Count(), 3);

    // Without word wrap the rectangle is the whole client width.
    runSettings([](QWidget *d) {
        in<QCheckBox>(d, "cb_WordWrap")->setChecked(false);
        ok(d);
    });
    EXPECT_EQ(main()->formatRect().right() + 1, main()->clientWidth());
    EXPECT_EQ(main()->Lines().Count(), 1);
}

TEST_F(DisplaySettingsTest, TheHiddenStripTakesItsNewPlace)
{
    create();
    ASSERT_FALSE(form->CompactWindow->isVisible());
    runSettings([](QWidget *d) {
        in<QRadioButton>(d, "rb_Top")->click();
        ok(d);
    });
    EXPECT_EQ(config.CompactPosition, 1);
    EXPECT_EQ(form->CompactWindow->geometry().top(), 0);
    EXPECT_EQ(form->CompactWindow->geometry().width(), 1280);
    runSettings([](QWidget *d) {
        in<QRadioButton>(d, "rb_Bottom")->click();
        ok(d);
    });
    EXPECT_EQ(form->CompactWindow->frameGeometry().bottom(), 769);
}
