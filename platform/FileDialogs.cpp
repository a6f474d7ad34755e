#include "platform/FileDialogs.h"

#include "platform/Fonts.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>

namespace {

enum class Kind { Open, Save };

QString installedFace(const QString &name)
{
    const QString face = listedFaceOf(name);
    return face.isEmpty() ? name : face;
}

// Refuses a choice the options forbid, with a message, and one the user
// takes back when asked before an existing file is replaced; true when it
// may stand.
bool acceptable(QWidget *owner, const QString &path, const FileDialogOptions &options,
                const QString &caption)
{
    const QFileInfo info(path);
    if (options.options.testFlag(FileDialogOptions::PathMustExist) && !info.absoluteDir().exists()) {
        showMessage(owner,
                    QStringLiteral("%1\r\nパスが存在しません。\r\n正しいパスを指定してください。")
                        .arg(QDir::toNativeSeparators(info.absolutePath())),
                    caption, MessageIcon::Warning, MessageButtons::Ok);
        return false;
    }
    if (options.options.testFlag(FileDialogOptions::OverwritePrompt) && info.exists() && info.isFile()
        && info.isWritable()
        && showMessage(owner,
                       QStringLiteral("%1 は既に存在します。\r\n置き換えますか？")
                           .arg(QDir::toNativeSeparators(info.absoluteFilePath())),
                       caption, MessageIcon::Warning, MessageButtons::YesNo)
               != MessageAnswer::Yes)
        return false;
    if (options.options.testFlag(FileDialogOptions::NoReadOnlyReturn) && info.exists()
        && !info.isWritable()) {
        showMessage(owner,
                    QStringLiteral("%1 は読み取り専用です。\r\n別の名前を指定してください。")
                        .arg(QDir::toNativeSeparators(info.absoluteFilePath())),
                    caption, MessageIcon::Warning, MessageButtons::Ok);
        return false;
    }
    return true;
}

// The detail view's size, type and date columns are as wide as what they
// show once a folder is read (Qt's widths cut the Japanese headings and
// dates short); the name column keeps the rest, and every column can still
// be resized by hand.
void fitDetailColumns(QFileDialog &dialog)
{
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *model = qobject_cast<QFileSystemModel *>(dialog.findChild<QFileSystemModel *>());
    if (!tree || !model)
        return;
    const auto fit = [tree] {
        QHeaderView *header = tree->header();
        for (int column = 1; column < header->count(); ++column) {
            // Asked through the view class, where the query is public.
            const int wanted = std::max(static_cast<const QAbstractItemView *>(tree)->sizeHintForColumn(column),
                                        header->sectionSizeHint(column));
            if (header->sectionSize(column) < wanted)
                header->resizeSection(column, wanted);
        }
        // The name column gives up what the others took, so that the date
        // stays in view; names keep room for a good part of themselves.
        int others = 0;
        for (int column = 1; column < header->count(); ++column)
            others += header->sectionSize(column);
        const int room = tree->viewport()->width() - others;
        if (room < header->sectionSize(0))
            header->resizeSection(0, std::max(room, 8 * tree->fontMetrics().averageCharWidth() + 24));
    };
    QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, fit);
    fit();
}

bool runFileDialog(QWidget *owner, FileDialogOptions &options, Kind kind)
{
    const QString caption = !options.title.isEmpty() ? options.title
                          : kind == Kind::Open       ? QStringLiteral("ファイルを開く")
                                                     : QStringLiteral("名前を付けて保存");
    QFileDialog dialog(owner, caption, options.initialDir);
    dialog.setObjectName(kind == Kind::Open ? QStringLiteral("OpenDialog")
                                            : QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The descriptions already name their masks.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (kind == Kind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(options.options.testFlag(FileDialogOptions::FileMustExist)
                               ? QFileDialog::ExistingFile
                               : QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The question before replacing a file is the program's own (see
        // acceptable): Qt's ends in an ASCII question mark.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    const QStringList filters = qtNameFilters(options.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(qBound(1, options.filterIndex, int(filters.size())) - 1));
    }
    dialog.setDefaultSuffix(options.defaultExt);
    fitDetailColumns(dialog);
    if (!options.fileName.isEmpty())
        dialog.selectFile(options.fileName);

    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const QString chosen = dialog.selectedFiles().value(0);
        if (chosen.isEmpty())
            return false;
        const QString path = QDir::toNativeSeparators(
            QFileInfo(withDefaultExtension(chosen, options.defaultExt)).absoluteFilePath());
        if (!acceptable(&dialog, path, options, caption))
            continue;
        options.fileName = path;
        // The dialog names its filter by the description alone.
        const QString selected = dialog.selectedNameFilter();
        const QStringList parts = options.filter.split(QLatin1Char('|'));
        for (qsizetype i = 0; i < filters.size(); ++i) {
            if (selected == filters.at(i) || selected == parts.value(2 * i).trimmed()) {
                options.filterIndex = int(i) + 1;
                break;
            }
        }
        return true;
    }
}

class QtFileDialogs final : public FileDialogService
{
public:
    bool openFile(QWidget *owner, FileDialogOptions &options) override
    {
        return runFileDialog(owner, options, Kind::Open);
    }

    bool saveFile(QWidget *owner, FileDialogOptions &options) override
    {
        return runFileDialog(owner, options, Kind::Save);
    }

    bool chooseFont(QWidget *owner, FontChoice &font) override
    {
        QFontDialog dialog(owner);
        dialog.setObjectName(QStringLiteral("FontDialog"));
        dialog.setWindowTitle(QStringLiteral("フォント"));
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        // The dialog lists installed faces only: a name the settings hold
        // (a Windows face) is shown as the face that stands in for it.
        QFont initial(installedFace(font.name));
        if (font.size > 0)
            initial.setPointSize(font.size);
        dialog.setCurrentFont(initial);
        // Only a face and a size are chosen here: no effects group.
        const QList<QGroupBox *> groups = dialog.findChildren<QGroupBox *>();
        for (QGroupBox *group : groups) {
            if (!group->findChildren<QCheckBox *>().isEmpty()) {
                group->hide();
            } else if (QLineEdit *sample = group->findChild<QLineEdit *>()) {
                // The row lost the effects group that made it tall: the
                // sample keeps room for its text at the sizes listed first.
                sample->setMinimumHeight(3 * sample->fontMetrics().height());
            }
        }
        // The face the dialog shows for the given name (a substitute, for a
        // name the system does not have): choosing it keeps the name.
        const QString shownFamily = dialog.currentFont().family();
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const QFont chosen = dialog.selectedFont();
        if (chosen.family() != shownFamily || font.name.isEmpty())
            font.name = faceNameForSettings(chosen.family());
        if (chosen.pointSize() > 0)
            font.size = chosen.pointSize();
        return true;
    }
};

// Not owned: whoever installs a service must keep it alive until it is replaced or reset.
FileDialogService *installed = nullptr;

} // namespace

FileDialogService &fileDialogs()
{
    static QtFileDialogs qtDialogs;
    // The choice is made on each call, so a reference kept from before setFileDialogs() still
    // leads to the earlier service.
    return installed ? *installed : qtDialogs;
}

void setFileDialogs(FileDialogService *service)
{
    installed = service;
}

QStringList qtNameFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Steps over whole pairs; a trailing description without a pattern is dropped. An empty filter
    // splits into one empty part and yields no entries.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &mask : masks)
            mask = mask.trimmed();
        // Passing both values to one arg() call keeps a "%2" inside a description from being
        // replaced.
        result.append(QStringLiteral("%1 (%2)").arg(parts.at(i), masks.join(QLatin1Char(' '))));
    }
    return result;
}

QString withDefaultExtension(const QString &fileName, const QString &defaultExt)
{
    if (defaultExt.isEmpty() || fileName.isEmpty())
        return fileName;
    const QString name = QFileInfo(fileName).fileName();
    // Only the last path component is examined, so "/a.b/readme" with "txt" becomes
    // "/a.b/readme.txt". Any dot in the name counts as a suffix, which also makes a second call
    // harmless.
    if (name.isEmpty() || name.contains(QLatin1Char('.')))
        return fileName;
    return fileName + QLatin1Char('.') + defaultExt;
}
