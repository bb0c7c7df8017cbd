// SPDX-License-Identifier: MIT
#include "settings_files.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "media_extensions.h"
#include "module_services.h"

namespace {

// The file operations' texts are the dialog's, translated in its context; each is marked with
// QT_TRANSLATE_NOOP where it is used, so that lupdate finds it.
QString dialogText(const char* text)
{
    return QCoreApplication::translate("MPAEncoderDlg", text);
}

// The filter of the Load file dialog, translated where it is shown; it names the extensions of
// media_extensions.h, in their order.
constexpr char kLoadFilter[] =
    QT_TRANSLATE_NOOP("MPAEncoderDlg", "Config Files (*.cfg *.ini);;MPEG Files (*.m2p *.m2t *.m4p "
                                       "*.mp2 *.mp4 *.mpa *.mpeg *.mpg *.mxf *.trp *.ts *.ifo)");
static_assert(qb::files::filterNamesLoadableExtensions(kLoadFilter));

// What loading understands, by the text after the last dot of the file name.
bool isLoadableFile(const QString& localFile)
{
    // A URL that is no local file gives an empty name, hence no suffix.
    if (localFile.isEmpty())
        return false;
    const QString suffix = QFileInfo(localFile).suffix();
    for (std::size_t i = 0; i < qb::files::kConfigExtensionCount + qb::files::kMediaExtensionCount;
         ++i) {
        if (suffix.compare(QLatin1String(qb::files::loadableExtension(i)), Qt::CaseInsensitive) ==
            0)
            return true;
    }
    return false;
}

// Only the first URL counts, also when several files are dragged.
QString firstLocalFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    return urls.isEmpty() ? QString() : urls.first().toLocalFile();
}

bool hasSettingsFileSuffix(const QString& name)
{
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".cfg")) || lower.endsWith(QLatin1String(".ini"));
}

} // namespace

QString FileQuestions::askOpenFileName(const QString& caption, const QString& dir,
                                       const QString& filter)
{
    // Without a parent: a child of the dialog would wear the dialog's style sheet, whose button
    // sizes are the dialog's icon buttons' and cut the file dialog's labelled ones. A parentless
    // modal dialog is still kept above the application's windows (transient for its group).
    return QFileDialog::getOpenFileName(nullptr, caption, dir, filter);
}

QString FileQuestions::askSaveFileName(const QString& caption, const QString& dir,
                                       const QString& filter)
{
    // The overwrite question is the dialog's own (after the ".ini" rule has been applied).
    // Without a parent, as the load dialog, for the same reason.
    return QFileDialog::getSaveFileName(nullptr, caption, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QMessageBox::StandardButton FileQuestions::askOverwrite(const QString& title, const QString& text)
{
    // Yes and No, neither of them the default: overwriting takes a deliberate choice. Without a
    // parent, so that the dialog's style sheet does not cut the labelled buttons.
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No);
    return QMessageBox::StandardButton(box.exec());
}

void SettingsFiles::resetFolders()
{
    loadDir_ = QStringLiteral("./");
    saveDir_ = QStringLiteral("./");
}

bool SettingsFiles::load(const QString& path)
{
    return moduleLoad(&settings_, path.toUtf8().constData()) == MPA_RESULT_OK;
}

bool SettingsFiles::loadChosen(FileQuestions& questions)
{
    const QString name = questions.askOpenFileName(
        dialogText(QT_TRANSLATE_NOOP("MPAEncoderDlg", "Load Config File...")), loadDir_,
        dialogText(kLoadFilter));
    if (name.isEmpty())
        return false;
    const bool loaded = load(name);
    loadDir_ = QFileInfo(name).absolutePath();
    return loaded;
}

QString SettingsFiles::chooseSaveName(FileQuestions& questions) const
{
    QString name = questions.askSaveFileName(
        dialogText(QT_TRANSLATE_NOOP("MPAEncoderDlg", "Save Config File...")), saveDir_,
        dialogText(QT_TRANSLATE_NOOP("MPAEncoderDlg", "Config Files (*.cfg *.ini)")));
    if (name.isEmpty())
        return QString();
    if (!hasSettingsFileSuffix(name))
        name += QLatin1String(".ini");
    if (QFileInfo::exists(name) &&
        questions.askOverwrite(
            dialogText(QT_TRANSLATE_NOOP("MPAEncoderDlg", "Quillbarrow MPEG-1/2 Audio Encoder")),
            dialogText(QT_TRANSLATE_NOOP("MPAEncoderDlg",
                                         "File already exists.\nDo you want to overwrite it?"))) ==
            QMessageBox::No)
        return QString();
    return name;
}

bool SettingsFiles::save(const QString& name)
{
    const bool saved = moduleSave(&settings_, name.toUtf8().constData()) == MPA_RESULT_OK;
    saveDir_ = QFileInfo(name).absolutePath();
    return saved;
}

QString SettingsFiles::takeDroppedFile(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (isLoadableFile(firstLocalFile(drag->mimeData())))
            drag->acceptProposedAction();
        break;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        QString file = firstLocalFile(drop->mimeData());
        // A drop follows an accepted drag enter only; what that would refuse is not loaded.
        if (isLoadableFile(file)) {
            drop->acceptProposedAction();
            return file;
        }
        break;
    }
    default:
        break;
    }
    return QString();
}
