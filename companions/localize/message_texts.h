// SPDX-License-Identifier: MIT
// The German and Japanese texts of every encoder message, one row per message id in the order
// of the encoder's list. Each text takes the same arguments in the same order as the English
// format; Japanese word order bends around them where it must.
#pragma once

#include "enc_messages.h"

namespace qb::localize {

// Pairs each encoder message id with its German and Japanese text and checks the pairing while
// compiling. The rows form one constant table that localizeConvertStr searches: it compares the
// wanted format with the English one found through a row's id, then returns the text of the picked
// language. Two static assertions guard the table, one for the number and order of rows, one for
// the conversions in the texts. A message that is added, moved or given other arguments in the
// encoder's list therefore stops the build here until its row matches.
struct MessageText
{
    // Serves as the index into kMessageFormats, so the English text isn't repeated here. It must
    // equal the row's own position: ErrLayer is 1 and stands in row 1.
    qb::enc::Message id;
    // A printf format like the English one, so a literal percent sign has to be written "%%".
    // Numbered conversions such as "%1$d" are refused, because formatConversion accepts only d, s
    // or % right after the percent sign.
    const char* german;
    const char* japanese;
};

// clang-format off
inline constexpr MessageText kMessageTexts[] = {
    // Errors
    {qb::enc::ErrNoSettings,
     "Keine Einstellungen zum Prüfen",
     "確認する設定がありません"},
    {qb::enc::ErrLayer,
     "Layer %d wird nicht unterstützt; Layer 1 oder 2 verwenden",
     "レイヤー %d には対応していません。レイヤー 1 または 2 を使用してください"},
    {qb::enc::ErrMode,
     "Unbekannter Kanalmodus %d",
     "不明なチャンネルモード %d"},
    {qb::enc::ErrPsychModel,
     "Unbekanntes psychoakustisches Modell %d; 1 oder 2 verwenden",
     "不明な心理音響モデル %d。1 または 2 を使用してください"},
    {qb::enc::ErrEmphasisReserved,
     "Emphasis 2 ist reserviert und kann nicht codiert werden",
     "エンファシス 2 は予約済みのため符号化できません"},
    {qb::enc::ErrEmphasis,
     "Unbekannte Emphasis %d",
     "不明なエンファシス %d"},
    {qb::enc::ErrBitrateIndex,
     "Bitratenindex %d liegt außerhalb von 1 bis 14",
     "ビットレート番号 %d が 1～14 の範囲外です"},
    {qb::enc::ErrFrequency,
     "%d Hz ist keine MPEG-1/2-Abtastfrequenz",
     "%d Hz は MPEG-1/2 のサンプリング周波数ではありません"},
    {qb::enc::ErrMonoBitrate,
     "Layer 2 erlaubt in Mono höchstens 192 kbit/s, nicht %d kbit/s",
     "レイヤー 2 のモノラルは最大 192 kbit/s です（%d kbit/s は使用できません）"},
    {qb::enc::ErrTwoChannelBitrate,
     "Layer 2 erlaubt %d kbit/s nicht mit zwei Kanälen",
     "レイヤー 2 では 2 チャンネルで %d kbit/s を使用できません"},
    {qb::enc::ErrTargetFrequency,
     "%s erfordert %d Hz, nicht %d Hz",
     "%s には %d Hz が必要です（%d Hz は使用できません）"},
    {qb::enc::ErrTargetFrequencies,
     "%s erlaubt %d, %d und %d Hz, nicht %d Hz",
     "%s で使用できるのは %d、%d、%d Hz です（%d Hz は使用できません）"},
    {qb::enc::ErrTargetLayer,
     "%s erfordert Layer %d, nicht Layer %d",
     "%s にはレイヤー %d が必要です（レイヤー %d は使用できません）"},
    {qb::enc::ErrTargetBitrate,
     "%s erfordert %d kbit/s, nicht %d kbit/s",
     "%s には %d kbit/s が必要です（%d kbit/s は使用できません）"},
    {qb::enc::ErrTargetModeBitrate,
     "%s erlaubt %d kbit/s in diesem Kanalmodus nicht",
     "%s ではこのチャンネルモードで %d kbit/s を使用できません"},
    {qb::enc::ErrTargetMono,
     "%s erfordert zwei Kanäle, nicht Mono",
     "%s には 2 チャンネルが必要です（モノラルは使用できません）"},

    // Warnings
    {qb::enc::WrnPrivateBit,
     "Private-Bit %d ist weder 0 noch 1 und gilt als 1",
     "プライベートビット %d は 0 でも 1 でもないため、1 として扱います"},
    {qb::enc::WrnErrorProtection,
     "CRC-Einstellung %d ist weder 0 noch 1 und gilt als ein",
     "CRC 設定 %d は 0 でも 1 でもないため、オンとして扱います"},
    {qb::enc::WrnCopyrightBit,
     "Copyright-Bit %d ist weder 0 noch 1 und gilt als 1",
     "著作権ビット %d は 0 でも 1 でもないため、1 として扱います"},
    {qb::enc::WrnOriginalBit,
     "Original-Bit %d ist weder 0 noch 1 und gilt als 1",
     "オリジナルビット %d は 0 でも 1 でもないため、1 として扱います"},
    {qb::enc::WrnUnknownPreset,
     "Unbekannte Voreinstellung %d; nach MPEG-2-Regeln geprüft",
     "不明なプリセット %d。MPEG-2 の規則で確認します"},
    {qb::enc::WrnNoMpegAudio,
     "%s enthält normalerweise %s-Audio; nach MPEG-2-Regeln geprüft",
     "%s の音声は通常 %s です。MPEG-2 の規則で確認します"},
    {qb::enc::WrnTargetFrequency,
     "%s verwendet normalerweise %d Hz, nicht %d Hz",
     "%s では通常 %d Hz を使用します（%d Hz ではありません）"},
    {qb::enc::WrnTargetFrequencies,
     "%s verwendet normalerweise %d, %d oder %d Hz, nicht %d Hz",
     "%s では通常 %d、%d、%d Hz のいずれかを使用します（%d Hz ではありません）"},
    {qb::enc::WrnTargetLayer,
     "%s verwendet normalerweise Layer %d, nicht Layer %d",
     "%s では通常レイヤー %d を使用します（レイヤー %d ではありません）"},
    {qb::enc::WrnTargetBitrate,
     "%s verwendet normalerweise %d kbit/s, nicht %d kbit/s",
     "%s では通常 %d kbit/s を使用します（%d kbit/s ではありません）"},
    {qb::enc::WrnTargetStereo,
     "%s verwendet normalerweise einfaches Stereo",
     "%s では通常、標準のステレオモードを使用します"},
    {qb::enc::WrnTargetMono,
     "%s verwendet normalerweise zwei Kanäle, nicht Mono",
     "%s では通常 2 チャンネルを使用します（モノラルではありません）"},
    {qb::enc::WrnTargetEmphasis,
     "%s verwendet normalerweise keine Emphasis",
     "%s では通常エンファシスを使用しません"},
    {qb::enc::WrnVideoCd20,
     "Video-CD 1.1 erfordert 224 kbit/s Stereo; %d kbit/s erfordert VCD 2.0",
     "ビデオ CD 1.1 には 224 kbit/s のステレオが必要です。%d kbit/s には VCD 2.0 が必要です"},

    // Information
    {qb::enc::InfStream,
     "%s Layer %d, %d Hz, %d kbit/s",
     "%s レイヤー %d、%d Hz、%d kbit/s"},
    {qb::enc::InfFrameSize,
     "Framegröße %d Byte",
     "フレームサイズ %d バイト"},
    {qb::enc::InfFrameSizePadded,
     "Framegröße %d bzw. %d Byte mit Padding",
     "フレームサイズ %d バイト（パディング時 %d バイト）"},
    {qb::enc::InfEmphasis,
     "Emphasis kennzeichnet nur den Datenstrom; die Eingabe muss bereits vorverzerrt sein",
     "エンファシスはストリームに印を付けるだけです。入力にはあらかじめエンファシスを掛けておく必要があります"},
    {qb::enc::InfCrcAdvised,
     "CRC-Schutz ist für %s ratsam",
     "%s には CRC 保護をお勧めします"},
    {qb::enc::InfUsualFrequency,
     "%s verwendet meist %d Hz",
     "%s では主に %d Hz を使用します"},
    {qb::enc::InfNtscDvd,
     "NTSC-Discs benötigen neben MPEG-Audio eine AC-3- oder LPCM-Spur",
     "NTSC ディスクには MPEG 音声のほかに AC-3 または LPCM のトラックが必要です"},
};
// clang-format on

inline constexpr int kMessageTextCount = int(sizeof(kMessageTexts) / sizeof(kMessageTexts[0]));

// Every message of the encoder has its row, in the encoder's order.
constexpr bool rowsFollowMessageIds()
{
    // Without this test a missing last row would go unnoticed, since the loop looks only at rows
    // that exist and those would all match.
    if (kMessageTextCount != qb::enc::MessageCount)
        return false;
    for (int i = 0; i < kMessageTextCount; ++i) {
        // Catches swapped and repeated rows: if rows 2 and 3 changed places, i = 2 would meet id
        // 3.
        if (kMessageTexts[i].id != i)
            return false;
    }
    return true;
}
static_assert(rowsFollowMessageIds(), "one German and Japanese row per encoder message, in order");

// Both texts of every row take the English format's arguments in the same order.
constexpr bool sameConversions(const char* a, const char* b)
{
    const int count = qb::enc::formatConversionCount(a);
    // The test for a negative count matters when both texts hold a forbidden conversion: both
    // counts would be -1, hence equal, and the loop below would run zero times and accept them.
    if (count < 0 || count != qb::enc::formatConversionCount(b))
        return false;
    for (int n = 0; n < count; ++n) {
        // Compares letters only: "%s needs Layer %d, not Layer %d" yields s, d, d. Two exchanged
        // %d look the same here, so a translator has to keep the needed value before the given one
        // by wording.
        if (qb::enc::formatConversion(a, n) != qb::enc::formatConversion(b, n))
            return false;
    }
    return true;
}

constexpr bool rowsKeepConversions()
{
    for (const MessageText& row : kMessageTexts) {
        const char* english = qb::enc::kMessageFormats[row.id];
        // Measuring both translations against the English format also makes them agree with each
        // other.
        if (!sameConversions(english, row.german) || !sameConversions(english, row.japanese))
            return false;
    }
    return true;
}
// The arguments are chosen for the English format, whichever text is finally formatted. A %s
// standing where a number is passed would make printf treat that number as a pointer, so a
// mismatch has to fail the build.
static_assert(rowsKeepConversions(), "a translation takes the same arguments as its format");

} // namespace qb::localize
