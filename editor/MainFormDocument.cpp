// The document's lifecycle: open, save, reload, close, new, dropped files and
// the check for changes made on disk by other programs.
#include "editor/MainForm.h"

#include "compact/CommandForm.h"
#include "editor/DocumentRules.h"
#include "navigation/MarkForm.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/Cursor.h"
#include "platform/FileSystem.h"
#include "dialogs/DtMMain.h"
#include "dialogs/FileDialog.h"
#include "platform/MenuItem.h"
#include "platform/MessageBox.h"
#include "platform/PlatformError.h"
#include "platform/Shell.h"
#include "platform/richedit/RichEdit.h"
#include "settings/TextConfig.h"

#include <QDir>

namespace {

const QString SavePromptText = QStringLiteral("内容が変更されています。セーブを行いますか？");
const QString SavePromptCaption = QStringLiteral("セーブしますか？");
const QString NotFound = QStringLiteral("ファイルが見つかりません。");
const QString ChangedOnDisk = QStringLiteral("別なアプリケーションによってファイルが操作された可能性があります。\r\n");


// Restores a flag however the scope is left.
struct FlagGuard
{
    bool &flag;
    bool value;
    ~FlagGuard() { flag = value; }
};

QString encodingName(DocumentEncoding e)
{
    return e == DocumentEncoding::Cp932 ? QStringLiteral("Shift-JIS") : QStringLiteral("UTF-8");
}

} // namespace

// ---- Paths -------------------------------------------------------------------

void TMainForm::SplitFilePath(const QString &path)
{
    const SplitPath s = splitFilePath(path);
    Cfg.SetDirectory(s.directory);
    Cfg.SetFileName(s.fileName);
}

qint64 TMainForm::MeasureFileSize(const QString &path) const
{
    // Looked up, not opened: opening a FIFO would wait for a writer, and
    // read-only files are measured too.
    return documentFileSize(path);
}

bool TMainForm::changedOnDisk(const QString &path) const
{
    // A change of the same size shows in the modification time.
    return MeasureFileSize(path) != Cfg.FileSize || fileStatus(path).modifiedNs != FileModifiedNs;
}

// ---- Prompts -----------------------------------------------------------------

bool TMainForm::promptSave()
{
    switch (showMessage(this, SavePromptText, SavePromptCaption, MessageIcon::None, MessageButtons::YesNoCancel)) {
    case MessageAnswer::Yes:
        // Going on is safe only when the text really reached the file; an
        // empty text has nothing to lose.
        return saveWithoutDiskCheck() || !hasTextToSave();
    case MessageAnswer::No:
        return true;
    default:
        return false;
    }
}

bool TMainForm::chooseSaveEncoding(const QString &text, DocumentEncoding &encoding)
{
    EncodeReport report;
    encodeDocument(text, encoding, &report);
    // Look-alikes (the 〜 an input method types) are written as the CP932
    // character the user sees; only a real loss is worth a question.
    if (report.lost() == 0)
        return true;
    // The logical line, counted in the text itself: screen lines would move
    // with the window's width.
    qsizetype line = 1;
    const qsizetype first = report.firstLossPosition >= 0 ? report.firstLossPosition : report.firstPosition;
    for (qsizetype i = 0; i < first; ++i) {
        if (text[i] == QLatin1Char('\n') || (text[i] == QLatin1Char('\r') && (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n'))))
            ++line;
    }
    const QString where = QStringLiteral("この文書には %1 で保存できない文字が %2 個あります（最初は %3 行目）。")
                              .arg(encodingName(encoding))
                              .arg(report.lost())
                              .arg(line);
    if (encoding == DocumentEncoding::Cp932) {
        const MessageAnswer a = showMessage(this,
            where + QStringLiteral("\r\nUTF-8 で保存しますか？\r\n（いいえ：Shift-JIS で保存し、その文字は「?」になります）"),
            QStringLiteral("文字コードの確認"), MessageIcon::Warning, MessageButtons::YesNoCancel);
        if (a == MessageAnswer::Cancel)
            return false;
        if (a == MessageAnswer::Yes)
            encoding = DocumentEncoding::Utf8;
        return true;
    }
    return showMessage(this, where + QStringLiteral("\r\n保存するとその文字は「?」になります。保存しますか？"),
                       QStringLiteral("文字コードの確認"), MessageIcon::Warning, MessageButtons::YesNo)
        == MessageAnswer::Yes;
}

// ---- Open --------------------------------------------------------------------

bool TMainForm::OpenDocument(const QString &path)
{
    if (Cfg.Modified && !OpeningDropped && !promptSave())
        return false;
    const FileStatus info = fileStatus(path);
    if (path.isEmpty() || info.error == ENOENT || info.error == ENOTDIR) {
        showMessage(this, NotFound, NotFound, MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    // A relative name is left only where the working folder has no name
    // (it was removed); the document's folder is not known then, and a
    // save must not go to a file of that name in the root.
    if (!path.startsWith(u'/'))
        throw PlatformError(QStringLiteral("%1 を開けません。\r\n%2").arg(QDir::toNativeSeparators(path), systemErrorText(ENAMETOOLONG)));
    if (info.size >= maxDocumentFileSize) {
        showMessage(this,
                    QStringLiteral("%1 は大きすぎるため開けません（2 GB 以上のファイルは扱えません）。").arg(QDir::toNativeSeparators(path)),
                    QStringLiteral("ファイルを開けません"), MessageIcon::Error, MessageButtons::Ok);
        return false;
    }

    {
        Loading = true;
        FlagGuard loadingGuard{Loading, false};
        HourglassCursor hourglass;
        const qint64 size = MeasureFileSize(path);
        const qint64 modifiedNs = fileStatus(path).modifiedNs;
        // Read in slices: the file's bytes are gone once decoded.
        DecodedDocument doc = readDocument(path);
        Cfg.SetFileSize(qint32(size));
        FileModifiedNs = modifiedNs;
        RTMain->setMaxLength(maxLengthAfter(size));
        RTMain->Lines().BeginUpdate();
        // The rectangle first, so that the text is wrapped once, at its
        // final width.
        ApplyWrapRect();
        RTMain->setText(std::move(doc.text));
        Encoding = doc.encoding;
        ApplyWrapRect();
        RTMain->Lines().EndUpdate();
        SplitFilePath(QDir::cleanPath(path));
        Cfg.SetLineCount(RTMain->Lines().Count());
        Cfg.SetCaretLine(0);
    }
    Loading = true;
    Cfg.SetModified(false);
    Cfg.AddHistory(Cfg.Directory + Cfg.FileName);
    BuildHistoryMenu(Cfg.History);
    DataModule->openDialog()->setInitialDir(Cfg.Directory);
    UpdateTitle();
    MarkDialog->clearMarks();
    ApplyWrapRect();
    Loading = false;
    if (Cfg.CompactActive && CompactWindow) {
        CompactWindow->Edt_Comd->setMaxLength(RTMain->MaxLength());
        // The program's own copy: not a change of the document.
        const bool wasLoading = CompactWindow->Loading;
        CompactWindow->Loading = true;
        CompactWindow->Edt_Comd->Lines().Assign(RTMain->Lines());
        CompactWindow->Loading = wasLoading;
    }
    return true;
}

void TMainForm::OpenWithDialog()
{
    if (DataModule->openDialog()->execute(this))
        OpenDocument(DataModule->openDialog()->fileName());
}

void TMainForm::openDroppedFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    if (Cfg.Modified && !promptSave())
        return;
    OpeningDropped = true;
    FlagGuard dropGuard{OpeningDropped, false};
    OpenDocument(paths.first());
    raise();
    activateWindow();
}

// ---- Save --------------------------------------------------------------------

bool TMainForm::hasTextToSave() const
{
    return RTMain->TextLength() > 0 || (Cfg.CompactActive && CompactWindow && CompactWindow->Edt_Comd->TextLength() > 0);
}

bool TMainForm::save()
{
    return saveDocument(SaveAsk::DiskChangeAndNameIfUntitled);
}

bool TMainForm::saveAs()
{
    return saveDocument(SaveAsk::Name);
}

bool TMainForm::saveWithoutDiskCheck()
{
    return saveDocument(SaveAsk::NameIfUntitled);
}

bool TMainForm::saveDocument(SaveAsk ask)
{
    LastKey = 0;
    if (!hasTextToSave())
        return false;

    // A name chosen in the dialog belongs to the document only once the file
    // is written: a save given up later (the encoding question, the second
    // dialog, a failed write) keeps the name the caption still shows.
    struct NameGuard
    {
        TTextConfig &cfg;
        const QString directory, fileName;
        bool keep = false;
        ~NameGuard()
        {
            if (!keep) {
                cfg.SetDirectory(directory);
                cfg.SetFileName(fileName);
            }
        }
    } nameGuard{Cfg, Cfg.Directory, Cfg.FileName};

    // A file another program removed is written again (or, where its folder
    // has gone too, the save dialog asks for a place): there is no size on
    // disk to compare.
    if (ask == SaveAsk::DiskChangeAndNameIfUntitled && !Cfg.FileName.isEmpty()
        && fileStatus(Cfg.Directory + Cfg.FileName).error != ENOENT) {
        if (changedOnDisk(Cfg.Directory + Cfg.FileName)) {
            if (showMessage(this, ChangedOnDisk + QStringLiteral("セーブを実行しますか？"), QStringLiteral("セーブをしますか？"),
                            MessageIcon::Information, MessageButtons::YesNo)
                != MessageAnswer::Yes) {
                showMessage(this, QStringLiteral("セーブを中断しました。"), QStringLiteral("セーブ中断"));
                return false;
            }
        }
    }

    auto runSaveDialog = [this](const QString &initialDir) {
        TFileDialog *dialog = DataModule->saveDialog();
        dialog->setFileName(Cfg.FileName);
        dialog->setInitialDir(initialDir);
        if (!dialog->execute(this))
            return false;
        SplitFilePath(dialog->fileName());
        return true;
    };
    if (ask == SaveAsk::Name || Cfg.FileName.isEmpty()) {
        if (!runSaveDialog(Cfg.Directory))
            return false;
    }
    if (!fileStatus(Cfg.Directory).isDirectory()) {
        showMessage(this, QStringLiteral("ディレクトリが存在しませんので、\r\n指定してください。"), QStringLiteral("ディレクトリ指定"),
                    MessageIcon::Information, MessageButtons::Ok);
        if (!runSaveDialog(QString()))
            return false;
    }
    if (Cfg.CompactActive && CompactWindow)
        RTMain->Lines().Assign(CompactWindow->Edt_Comd->Lines());

    const QString text = RTMain->Text();
    DocumentEncoding encoding = Encoding;
    if (!chooseSaveEncoding(text, encoding))
        return false;
    const QString path = Cfg.Directory + Cfg.FileName;
    {
        HourglassCursor hourglass;
        writeDocumentFile(path, encodeDocument(text, encoding));
    }
    nameGuard.keep = true;
    Encoding = encoding;
    Cfg.SetModified(false);
    UpdateTitle();
    RTMain->setMaxLength(maxLengthAfter(text.size()));
    Cfg.AddHistory(path);
    BuildHistoryMenu(Cfg.History);
    Cfg.SetFileSize(qint32(MeasureFileSize(path)));
    FileModifiedNs = fileStatus(path).modifiedNs;
    if (CompactWindow)
        CompactWindow->Edt_Comd->setMaxLength(RTMain->MaxLength());
    return true;
}

// ---- Other file commands -----------------------------------------------------

void TMainForm::MMNewClick()
{
    LastKey = 0;
    if (!shell().startNewInstance())
        showMessage(this, QStringLiteral("新しいウィンドウを開けませんでした。"), AppTitle, MessageIcon::Error);
}

void TMainForm::MMReloadClick()
{
    const QString path = Cfg.Directory + Cfg.FileName;
    if (changedOnDisk(path)) {
        if (showMessage(this, ChangedOnDisk + QStringLiteral("復帰を実行しますか？"), QStringLiteral("復帰をしますか？"),
                        MessageIcon::Information, MessageButtons::YesNo)
            != MessageAnswer::Yes) {
            showMessage(this, QStringLiteral("文章の復帰を中断しました。"), QStringLiteral("復帰中断"));
            return;
        }
    }
    OpenDocument(path);
}

void TMainForm::MExitClick()
{
    close();
}

void TMainForm::MFileClick()
{
    const FileMenuState s = fileMenuState(RTMain->TextLength(), Cfg.Modified, Cfg.FileName);
    MSave->setEnabled(s.save);
    MSaveAs->setEnabled(s.saveAs);
    MMReload->setEnabled(s.reload);
}

bool TMainForm::FormClose()
{
    if (Cfg.Modified) {
        if (hasTextToSave()) {
            if (!promptSave()) {
                Closing = false;
                return false;
            }
            RTMain->Lines().Clear();
        } else if (!Cfg.SuppressExitDialog) {
            showMessage(this, QStringLiteral("テキストが空なのでセーブできません。"), AppTitle);
        }
    }
    Closing = true;
    return true;
}

void TMainForm::CheckExternalChange()
{
    if (CheckingExternalChange || Cfg.SuppressReloadCheck || Cfg.FileName.isEmpty())
        return;
    const QString path = Cfg.Directory + Cfg.FileName;
    if (!fileStatus(path).isRegular())
        return;
    CheckingExternalChange = true;
    FlagGuard guard{CheckingExternalChange, false};
    if (!changedOnDisk(path))
        return;
    const MessageAnswer a = showMessage(this, ChangedOnDisk + QStringLiteral("ロードを実行しますか？"), QStringLiteral("ロードをしますか？"),
                                        MessageIcon::Information, MessageButtons::YesNo);
    if (auto *app = Application::instance(); app && app->isMinimized())
        app->restore();
    if (a == MessageAnswer::Yes)
        OpenDocument(path);
}
