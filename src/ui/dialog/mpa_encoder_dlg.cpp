// SPDX-License-Identifier: MIT
#include "mpa_encoder_dlg.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QSplitter>
#include <QTabBar>
#include <QTextLayout>
#include <QtMath>
#include <cstring>

#include "basic_page.h"
#include "encoder_interface.h"
#include "form_sizes.h"
#include "presets.h"
#include "ui_mpa_encoder_dlg.h"

// Registers the compiled-in resources; registering again changes nothing. At global scope, as
// the resource initialiser requires.
static void registerDialogResources()
{
    Q_INIT_RESOURCE(dlg_mpa);
}

namespace {

// The keys of the two skins, as the dialog tells them.
QString skinKeysText()
{
    return MPAEncoderDlg::tr("F5: default skin, F6: metal skin");
}

QIcon iconFrom(const char* name)
{
    return QIcon(QPixmap(QStringLiteral(":/dlg_mpa/icons/") + QLatin1String(name)));
}

// The page is made after the form, so its controls would come after OK in the Tab order;
// keyboard users reach them right after the tab bar instead, before Cancel and OK.
void placeAfterTabBar(QTabWidget* tabWidget, QWidget* page)
{
    QWidget* previous = tabWidget;
    if (auto* bar = tabWidget->findChild<QTabBar*>())
        previous = bar;
    QList<QWidget*> controls;
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            controls.append(w);
    }
    for (QWidget* control : controls) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace

MPAEncoderDlg::MPAEncoderDlg(MPASettings* hostRecord, unsigned dialogFlags, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::IMPAEncoderDlg>())
{
    ui_->setupUi(this);
    rememberFormSizes(this);
    registerDialogResources();
    setWindowTitle(tr("Quillbarrow MPEG-1/2 Audio Encoder Dialog"));
    setSkin(QStringLiteral("default"));
    setUpButtons();
    setUpPresetControls();
    if (!hostRecord)
        return;

    flags_ = dialogFlags;
    hostSettings_ = hostRecord;
    std::memcpy(&settings_, hostRecord, MPA_SETTINGS_SIZE);
    if (!presets_->contains(settings_.audio_type))
        settings_.audio_type = normalizeStreamType(settings_.audio_type);
    messages_.attach(ui_->errorLog, (flags_ & ColouredMessagesFlag) != 0);
    if (flags_ & HideBannerFlag)
        ui_->bannerFrame->hide();
    setUpStateExchange();
    if (!(flags_ & FileButtonsFlag)) {
        ui_->buttonLoad->hide();
        ui_->buttonSave->hide();
    } else if (!(flags_ & NoInitialCheckFlag)) {
        checkSettings();
    }
    suppressCheck_ = true;
    updateControls();
    suppressCheck_ = false;
    files_.resetFolders();
    setUpEventFilters();
}

MPAEncoderDlg::~MPAEncoderDlg() = default;

void MPAEncoderDlg::setUpButtons()
{
    // The form's four button connections.
    connect(ui_->buttonOk, &QPushButton::clicked, this, &MPAEncoderDlg::slotAccept);
    connect(ui_->buttonCancel, &QPushButton::clicked, this, &MPAEncoderDlg::slotReject);
    connect(ui_->buttonLoad, &QPushButton::clicked, this, &MPAEncoderDlg::slotLoadSettings);
    connect(ui_->buttonSave, &QPushButton::clicked, this, &MPAEncoderDlg::slotSaveSettings);
    ui_->tabWidget->setCurrentIndex(0);

    ui_->presetButton->setIcon(iconFrom("restore.png"));
    ui_->buttonLoad->setIcon(iconFrom("load.png"));
    ui_->buttonSave->setIcon(iconFrom("save.png"));
    ui_->buttonOk->setIcon(iconFrom("ok.png"));
    ui_->buttonCancel->setIcon(iconFrom("cancel.png"));
    // The buttons show icons only: name them for screen readers and tool tips.
    ui_->presetButton->setAccessibleName(tr("Restore preset"));
    ui_->buttonLoad->setAccessibleName(tr("Load settings"));
    ui_->buttonLoad->setToolTip(tr("Load settings"));
    ui_->buttonSave->setAccessibleName(tr("Save settings"));
    ui_->buttonSave->setToolTip(tr("Save settings"));
    ui_->buttonOk->setAccessibleName(tr("OK"));
    ui_->buttonOk->setToolTip(tr("OK"));
    ui_->buttonCancel->setAccessibleName(tr("Cancel"));
    ui_->buttonCancel->setToolTip(tr("Cancel"));
    // The skin keys are found where a user looks for help: the banner's and the tab's tool tips,
    // and the dialog's description, which a screen reader reads with its title.
    setAccessibleDescription(skinKeysText());
    ui_->bannerFrame->setToolTip(skinKeysText());
}

void MPAEncoderDlg::setUpPresetControls()
{
    controlKeys_.insert(ui_->presetList, StateKey::AudioType);
    controlKeys_.insert(ui_->presetButton, StateKey::RestorePreset);
    // The list's size hint follows its rows (fitPresetList reads it before the first show).
    ui_->presetList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    presets_.emplace(ui_->presetList);
    fitPresetList();
}

void MPAEncoderDlg::setUpStateExchange()
{
    connect(ui_->presetList, &QComboBox::textActivated, this, &MPAEncoderDlg::slotChangePreset);
    connect(ui_->presetButton, &QPushButton::clicked, this, &MPAEncoderDlg::slotRestorePreset);
    connect(this, &MPAEncoderDlg::stateChanged, this, &MPAEncoderDlg::slotReceiveState);
    ui_->tabWidget->clear();

    if (flags_ & BasicPageFlag) {
        basicSettingsPage_ = new BasicPage(this);
        // Its sizes as built, before a style sheet has polished it.
        rememberFormSizes(basicSettingsPage_);
        ui_->tabWidget->addTab(basicSettingsPage_, tr("Basic Settings"));
        ui_->tabWidget->setTabToolTip(0, skinKeysText());
        connect(basicSettingsPage_, &BasicPage::stateChanged, this,
                &MPAEncoderDlg::slotReceiveState);
        placeAfterTabBar(ui_->tabWidget, basicSettingsPage_);
    }
    // The tab widget's size hint follows the platform's fonts; at a fixed size it would hold the
    // splitter narrower than the frames above and below it, and keep its page from growing with
    // the dialog's height.
    ui_->tabWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Height the dialog gains goes to the settings page; the info window keeps the height it
    // was given (two lines, fitInfoWindow) or the user dragged it to.
    ui_->splitter->setStretchFactor(0, 0);
    ui_->splitter->setStretchFactor(1, 1);
}

void MPAEncoderDlg::setUpEventFilters()
{
    installEventFilter(this);
    ui_->tabWidget->setAcceptDrops(true);
    ui_->tabWidget->installEventFilter(this);
}

void MPAEncoderDlg::setSkin(const QString& name)
{
    QString sheet;
    QFile file(QStringLiteral(":/dlg_mpa/skins/") + name + QStringLiteral(".qss"));
    // A skin that cannot be read leaves the toolkit's plain look.
    if (file.open(QIODevice::ReadOnly)) {
        sheet = QString::fromLatin1(file.readAll());
        file.close();
    }
    // Switching skins leaves the layout as built: what the new sheet does not size keeps the
    // form's sizes.
    applyStyleSheetKeepingFormSizes(this, sheet);
    // The first skin comes before the preset list is filled, which fits the list itself.
    if (presets_)
        fitPresetList();
    // A skin changes the info window's frame; before the first show the Show event fits it.
    if (isVisible())
        fitInfoWindow(ui_->splitter->sizes().value(0) != fittedInfoHeight_);
}

void MPAEncoderDlg::fitPresetList()
{
    // The minimum width in force (the form's, or the skin's own) is the floor; the list's size
    // hint holds its longest preset name in the skin now in force (a new style sheet drops the
    // hint it had, and setSkin puts the floor back first).
    QComboBox* list = ui_->presetList;
    list->setMinimumWidth(qMax(list->minimumWidth(), list->sizeHint().width()));
}

void MPAEncoderDlg::fitInfoWindow(bool keepTaller)
{
    const bool exact = !keepTaller;
    QTextEdit* log = ui_->errorLog;
    if (!log->isVisible())
        return;
    // A line in the dialog's language: a translated text of the dialog beside Latin letters, in
    // the window's font. Japanese glyphs come from another font than Latin ones, and their lines
    // are taller.
    QTextLayout sample(ui_->infoFrame->toolTip() + QStringLiteral(" Ag"), log->font());
    sample.beginLayout();
    const QTextLine line = sample.createLine();
    sample.endLayout();
    // The top margin and two lines; the third line starts at the bottom edge, so no part of it
    // shows.
    const int needed = qCeil(2 * line.height() + log->document()->documentMargin());
    // The window's frame and the info frame's margins come on top, and the window stops growing
    // at its maximum height while the info frame still grows, so the first step may miss: a few
    // steps settle it.
    for (int step = 0; step < 3; ++step) {
        const int missing = needed - log->viewport()->height();
        QList<int> sizes = ui_->splitter->sizes();
        if (missing == 0 || (missing < 0 && !exact) || sizes.size() < 2)
            break;
        // The splitter keeps both within their minimum and maximum heights.
        sizes[0] += missing;
        sizes[1] -= missing;
        ui_->splitter->setSizes(sizes);
        if (ui_->splitter->sizes() != sizes)
            break; // at a limit: as close as it gets
    }
    fittedInfoHeight_ = ui_->splitter->sizes().value(0);
}

bool MPAEncoderDlg::checkSettings()
{
    if (suppressCheck_)
        return false;
    messages_.clear();
    int32_t verdict = 0;
    {
        // The library reports through the handlers of get_resource while the call runs.
        const MessageLogScope scope(messages_);
        verdict = encoderCheckSettings(get_resource, &settings_);
    }
    messages_.showCollected();
    return verdict == 0;
}

void MPAEncoderDlg::slotAccept()
{
    if (!checkSettings()) {
        // Why OK did nothing: said to a screen-reader user, and the focus on the reasons.
        messages_.presentRefusal();
        return;
    }
    // Only the encoder parameter block goes back; the host's stream type, sampling frequency
    // and reserved bytes stay as they were.
    if (hostSettings_)
        std::memcpy(hostSettings_, &settings_, MPA_ENCODER_BLOCK_SIZE);
    accept();
}

void MPAEncoderDlg::slotReject()
{
    reject();
}

bool MPAEncoderDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    if (watched == this && event->type() == QEvent::Show) {
        // The layout has its sizes now, in the fonts of the dialog's language and skin.
        if (fittedInfoHeight_ < 0)
            fitInfoWindow(false);
    } else if (watched == this && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F5)
            setSkin(QStringLiteral("default"));
        else if (key == Qt::Key_F6)
            setSkin(QStringLiteral("metal"));
    } else if (watched == ui_->tabWidget) {
        const QString dropped = SettingsFiles::takeDroppedFile(event);
        // A failed load says nothing; the working copy is as the load left it.
        if (!dropped.isEmpty() && files_.load(dropped))
            showLoadedSettings();
    }
    // The key or drop still takes its normal course.
    return false;
}

void MPAEncoderDlg::showLoadedSettings()
{
    checkSettings();
    updateControls();
}

void MPAEncoderDlg::slotLoadSettings()
{
    // A failed load says nothing; the working copy is as the load left it.
    if (files_.loadChosen(*this))
        showLoadedSettings();
}

void MPAEncoderDlg::slotSaveSettings()
{
    const QString name = files_.chooseSaveName(*this);
    if (name.isEmpty())
        return;
    // The check refreshes the info window; the file is written whatever its verdict.
    checkSettings();
    if (!files_.save(name))
        messages_.appendParagraph(
            tr("The file %1 could not be saved.").arg(QDir::toNativeSeparators(name)),
            messages_.errorColor());
}
