// The document's lifecycle: open, save, reload, close, new, dropped files and
// the check for changes made on disk by other programs.
#include "editor/MainWindow.h"

#include "compact/CompactStrip.h"
#include "document/RecoveryJournal.h"
#include "editor/DocumentRules.h"
#include "navigation/MarksDialog.h"
#include "platform/Application.h"
#include "document/CodePage.h"
#include "platform/Cursor.h"
#include "document/FileSystem.h"
#include "dialogs/CommonDialogs.h"
#include "dialogs/FileDialog.h"
#include "platform/MenuItem.h"
#include "platform/MessageBox.h"
#include "platform/PlatformError.h"
#include "platform/Shell.h"
#include "document/Document.h"
#include "textview/TextEdit.h"
#include "settings/Settings.h"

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

} // namespace

// ---- Paths -------------------------------------------------------------------

Document &MainWindow::document() { return editor->document(); }

const Document &MainWindow::document() const { return editor->document(); }

void MainWindow::setDocumentPath(const QString &path)
{
    const SplitPath s = splitFilePath(path);
    settings.setDirectory(s.directory);
    document().setPath(s.directory + s.fileName);
}

qint64 MainWindow::measureFileSize(const QString &path) const
{
    // Looked up, not opened: opening a FIFO would wait for a writer, and
    // read-only files are measured too.
    return documentFileSize(path);
}

bool MainWindow::changedOnDisk(const QString &path) const
{
    // A change of the same size shows in the modification time.
    const Document &doc = editor->document();
    return measureFileSize(path) != doc.fileSize() || fileStatus(path).modifiedNs != doc.modifiedNs();
}

DocumentEncoding MainWindow::documentEncoding() const { return editor->document().encoding(); }

// ---- Prompts -----------------------------------------------------------------

bool MainWindow::promptSave()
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

bool MainWindow::chooseSaveEncoding(const QString &text, DocumentEncoding &encoding)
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

bool MainWindow::openDocument(const QString &path)
{
    return loadDocument(path, std::nullopt);
}

bool MainWindow::reopenAs(DocumentEncoding encoding)
{
    lastKey = 0;
    if (document().fileName().isEmpty())
        return false;
    return loadDocument(document().path(), encoding);
}

void MainWindow::setSaveEncoding(DocumentEncoding encoding)
{
    lastKey = 0;
    if (encoding == editor->document().encoding())
        return;
    editor->document().setEncoding(encoding);
    showEncodingStatus();
    document().setMarkedModified(true);
    showModifiedTitle();
}

void MainWindow::showEncodingStatus()
{
    const Document &doc = editor->document();
    setStatusPanel(3, encodingStatusText(doc.encoding(), lineBreakKind(doc.lineBreak())));
}

std::optional<DecodedDocument> MainWindow::readForOpen(const QString &path, std::optional<DocumentEncoding> encoding)
{
    if (!encoding)
        return readDocument(path); // read in slices: the file's bytes are gone once decoded
    std::optional<QString> text = readDocumentAs(path, *encoding);
    if (!text) {
        showMessage(this,
                    QStringLiteral("%1 は %2 として読むと元のとおりに保存できないため、開き直せません。")
                        .arg(QDir::toNativeSeparators(path), encodingName(*encoding)),
                    QStringLiteral("文字コードの確認"), MessageIcon::Warning, MessageButtons::Ok);
        return std::nullopt;
    }
    return DecodedDocument{std::move(*text), *encoding};
}

bool MainWindow::loadDocument(const QString &requestedPath, std::optional<DocumentEncoding> encoding)
{
    if (document().markedModified() && !openingDropped && !promptSave())
        return false;
    // ".." resolved as the system does, so that the file saved is the file read.
    const QString path = requestedPath.startsWith(u'/') ? absolutePath(requestedPath, QString()) : requestedPath;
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
    if (!opensAsDocument(info.size)) {
        showMessage(this,
                    QStringLiteral("%1 は大きすぎるため開けません（2 GB 以上のファイルは扱えません）。").arg(QDir::toNativeSeparators(path)),
                    QStringLiteral("ファイルを開けません"), MessageIcon::Error, MessageButtons::Ok);
        return false;
    }

    {
        loading = true;
        FlagGuard loadingGuard{loading, false};
        HourglassCursor hourglass;
        const qint64 size = measureFileSize(path);
        const qint64 modifiedNs = fileStatus(path).modifiedNs;
        std::optional<DecodedDocument> read = readForOpen(path, encoding);
        if (!read)
            return false;
        DecodedDocument &doc = *read;
        editor->setMaxLength(maxLengthAfter(size));
        editor->lines().beginUpdate();
        // The rectangle first, so that the text is wrapped once, at its
        // final width.
        applyWrapRect();
        editor->setText(std::move(doc.text));
        editor->document().setEncoding(doc.encoding);
        editor->document().setFileState(size, modifiedNs);
        showEncodingStatus();
        applyWrapRect();
        editor->lines().endUpdate();
        setDocumentPath(path);
        setLineCount(editor->lines().count());
        caretModelLine = 0;
    }
    loading = true;
    document().setMarkedModified(false);
    settings.addHistory(document().path());
    shell().addRecentFile(encodeFileName(document().path()));
    buildHistoryMenu(settings.history);
    commonDialogs->openDialog()->setInitialDir(settings.directory);
    updateTitle();
    marksDialog->clearMarks();
    applyWrapRect();
    loading = false;
    if (compactModeOn && strip) {
        strip->editor()->setMaxLength(editor->maxLength());
        // The strip shows the same document, laid out anew with its caret
        // at the start: the line count and the caret model are the strip's.
        setLineCount(strip->editor()->lines().count());
        strip->stripEditorSelectionChanged();
    }
    resetJournal();
    return true;
}

void MainWindow::openWithDialog()
{
    if (commonDialogs->openDialog()->execute(this))
        openDocument(commonDialogs->openDialog()->fileName());
}

void MainWindow::openDroppedFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    if (document().markedModified() && !promptSave())
        return;
    openingDropped = true;
    FlagGuard dropGuard{openingDropped, false};
    openDocument(paths.first());
    raise();
    activateWindow();
}

// ---- Save --------------------------------------------------------------------

bool MainWindow::hasTextToSave() const
{
    // The strip shows the same document.
    return editor->textLength() > 0;
}

bool MainWindow::save()
{
    return saveDocument(SaveAsk::DiskChangeAndNameIfUntitled);
}

bool MainWindow::saveAs()
{
    return saveDocument(SaveAsk::Name);
}

bool MainWindow::saveWithoutDiskCheck()
{
    return saveDocument(SaveAsk::NameIfUntitled);
}

bool MainWindow::saveDocument(SaveAsk ask)
{
    lastKey = 0;
    if (!hasTextToSave())
        return false;

    // A name chosen in the dialog belongs to the document only once the file
    // is written: a save given up later (the encoding question, the second
    // dialog, a failed write) keeps the name the caption still shows.
    struct DocumentNameGuard
    {
        Settings &cfg;
        Document &doc;
        const QString directory, path;
        bool keep = false;
        ~DocumentNameGuard()
        {
            if (!keep) {
                cfg.setDirectory(directory);
                doc.setPath(path);
            }
        }
    } nameGuard{settings, document(), settings.directory, document().path()};

    // A file another program removed is written again (or, where its folder
    // has gone too, the save dialog asks for a place): there is no size on
    // disk to compare. One replaced by something that is not a file (a
    // FIFO) is left to the write, which says why it cannot be written.
    if (ask == SaveAsk::DiskChangeAndNameIfUntitled && !document().fileName().isEmpty()
        && fileStatus(document().path()).isRegular()) {
        if (changedOnDisk(document().path())) {
            if (showMessage(this, ChangedOnDisk + QStringLiteral("セーブを実行しますか？"), QStringLiteral("セーブをしますか？"),
                            MessageIcon::Information, MessageButtons::YesNo)
                != MessageAnswer::Yes) {
                showMessage(this, QStringLiteral("セーブを中断しました。"), QStringLiteral("セーブ中断"));
                return false;
            }
        }
    }

    auto runSaveDialog = [this](const QString &initialDir) {
        FileDialog *dialog = commonDialogs->saveDialog();
        dialog->setFileName(document().fileName());
        dialog->setInitialDir(initialDir);
        if (!dialog->execute(this))
            return false;
        setDocumentPath(dialog->fileName());
        return true;
    };
    if (ask == SaveAsk::Name || document().fileName().isEmpty()) {
        if (!runSaveDialog(settings.directory))
            return false;
    }
    if (!fileStatus(settings.directory).isDirectory()) {
        showMessage(this, QStringLiteral("ディレクトリが存在しませんので、\r\n指定してください。"), QStringLiteral("ディレクトリ指定"),
                    MessageIcon::Information, MessageButtons::Ok);
        if (!runSaveDialog(QString()))
            return false;
    }
    const QString text = editor->text();
    DocumentEncoding encoding = editor->document().encoding();
    if (!chooseSaveEncoding(text, encoding))
        return false;
    const QString path = document().path();
    {
        HourglassCursor hourglass;
        writeDocumentFile(path, encodeDocument(text, encoding));
    }
    nameGuard.keep = true;
    editor->document().setEncoding(encoding);
    showEncodingStatus();
    document().setMarkedModified(false);
    updateTitle();
    editor->setMaxLength(maxLengthAfter(text.size()));
    settings.addHistory(path);
    shell().addRecentFile(encodeFileName(path));
    buildHistoryMenu(settings.history);
    editor->document().setFileState(measureFileSize(path), fileStatus(path).modifiedNs);
    if (strip)
        strip->editor()->setMaxLength(editor->maxLength());
    resetJournal();
    return true;
}

// ---- Other file commands -----------------------------------------------------

void MainWindow::openNewWindow()
{
    lastKey = 0;
    if (!shell().startNewInstance())
        showMessage(this, QStringLiteral("新しいウィンドウを開けませんでした。"), AppTitle, MessageIcon::Error);
}

void MainWindow::reload()
{
    const QString path = document().path();
    if (changedOnDisk(path)) {
        if (showMessage(this, ChangedOnDisk + QStringLiteral("復帰を実行しますか？"), QStringLiteral("復帰をしますか？"),
                        MessageIcon::Information, MessageButtons::YesNo)
            != MessageAnswer::Yes) {
            showMessage(this, QStringLiteral("文章の復帰を中断しました。"), QStringLiteral("復帰中断"));
            return;
        }
    }
    openDocument(path);
}

void MainWindow::exitProgram()
{
    close();
}

void MainWindow::updateFileMenu()
{
    const FileMenuState s = fileMenuState(editor->textLength(), document().markedModified(), document().fileName());
    menus.saveItem->setEnabled(s.save);
    menus.saveAsItem->setEnabled(s.saveAs);
    menus.reloadItem->setEnabled(s.reload);
    menus.reopenAsMenu->setEnabled(!document().fileName().isEmpty());
    for (int i = 0; i < int(documentEncodings.size()); ++i)
        menus.saveEncodingMenu->item(i)->setChecked(documentEncodings[size_t(i)] == editor->document().encoding());
}

bool MainWindow::confirmClose()
{
    if (document().markedModified()) {
        if (hasTextToSave()) {
            if (!promptSave()) {
                closing = false;
                return false;
            }
            editor->lines().clear();
        } else if (!settings.suppressExitDialog) {
            showMessage(this, QStringLiteral("テキストが空なのでセーブできません。"), AppTitle);
        }
    }
    // Saved, or given up by the user: nothing is left to recover.
    journal->end();
    closing = true;
    return true;
}

void MainWindow::checkExternalChange()
{
    if (checkingExternalChange || settings.suppressReloadCheck || document().fileName().isEmpty())
        return;
    const QString path = document().path();
    if (!fileStatus(path).isRegular())
        return;
    checkingExternalChange = true;
    FlagGuard guard{checkingExternalChange, false};
    if (!changedOnDisk(path))
        return;
    const MessageAnswer a = showMessage(this, ChangedOnDisk + QStringLiteral("ロードを実行しますか？"), QStringLiteral("ロードをしますか？"),
                                        MessageIcon::Information, MessageButtons::YesNo);
    if (auto *app = Application::instance(); app && app->isMinimized())
        app->restore();
    if (a == MessageAnswer::Yes)
        openDocument(path);
}
