// SPDX-License-Identifier: MIT
#include "basic_page.h"

#include <QFont>
#include <QVBoxLayout>

#include "mpeg_audio_page.h"
#include "tool_box.h"

BasicPage::BasicPage(QWidget* parent) : QFrame(parent)
{
    ui.setupUi(this);

    audioPage = new MPEGAudioPage(this);
    audioPage->initLists();

    toolBox = new ToolBox(this);

    auto* collectionLayout = new QVBoxLayout(ui.collectionFrame);
    collectionLayout->setContentsMargins(0, 0, 0, 0);
    collectionLayout->addWidget(toolBox);

    toolBox->addItem(audioPage, tr("Audio Format"));

    // Section headers bold, the page's own labels, lists and boxes normal.
    QFont font;
    font.setWeight(QFont::Bold);
    toolBox->setFont(font);
    font.setWeight(QFont::Normal);
    audioPage->setFont(font);

    // Change sets go on to the dialog unchanged.
    connect(audioPage, &MPEGAudioPage::stateChanged, this, &BasicPage::stateChanged);
}

BasicPage::~BasicPage() = default;

void BasicPage::setState(const ConfigState& state)
{
    audioPage->setState(state);
}
