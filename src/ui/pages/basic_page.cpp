// SPDX-License-Identifier: MIT
#include "basic_page.h"

#include <QFont>
#include <QVBoxLayout>

#include "mpeg_audio_page.h"
#include "tool_box.h"

BasicPage::BasicPage(QWidget* parent) : QFrame(parent)
{
    ui_.setupUi(this);

    audioPage_ = new MPEGAudioPage(this);
    audioPage_->initLists();

    toolBox_ = new ToolBox(this);

    auto* collectionLayout = new QVBoxLayout(ui_.collectionFrame);
    collectionLayout->setContentsMargins(0, 0, 0, 0);
    collectionLayout->addWidget(toolBox_);

    //: The section's title; the letter after "&" is its mnemonic (Alt+letter opens or closes it).
    toolBox_->addItem(audioPage_, tr("&Audio Format"));

    // Section headers bold, the page's own labels, lists and boxes normal.
    QFont font;
    font.setWeight(QFont::Bold);
    toolBox_->setFont(font);
    font.setWeight(QFont::Normal);
    audioPage_->setFont(font);

    // Change sets go on to the dialog unchanged.
    connect(audioPage_, &MPEGAudioPage::stateChanged, this, &BasicPage::stateChanged);
}

BasicPage::~BasicPage() = default;

void BasicPage::setState(const ConfigState& state)
{
    audioPage_->setState(state);
}
