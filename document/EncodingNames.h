#pragma once

#include "document/DocumentFile.h"

#include <QString>
#include <QStringView>

#include <array>

// What the user is shown of a document's encoding and line breaks: the
// status bar's panel and the 文字コード menus.

// The encodings a document can be reopened or saved in, in the menus' order.
inline constexpr std::array<DocumentEncoding, 7> documentEncodings = {
    DocumentEncoding::Cp932, DocumentEncoding::EucJp,   DocumentEncoding::Jis,     DocumentEncoding::Utf8,
    DocumentEncoding::Utf8Bom, DocumentEncoding::Utf16Le, DocumentEncoding::Utf16Be,
};

// "Shift-JIS", "EUC-JP", "JIS", "UTF-8", "UTF-8 BOM", "UTF-16LE", "UTF-16BE".
QString encodingName(DocumentEncoding encoding);

enum class LineBreak { None, CrLf, Lf, Cr };
// The kind of a line break ("\r\n", "\n" or "\r", as Document::lineBreak
// gives it); None for any other text.
LineBreak lineBreakKind(QStringView lineBreak);
// "CRLF", "LF", "CR"; empty for None.
QString lineBreakName(LineBreak lineBreak);

// The status panel: the encoding, then the line-break kind when there is
// one ("Shift-JIS CRLF", "EUC-JP LF", "UTF-16LE").
QString encodingStatusText(DocumentEncoding encoding, LineBreak lineBreak);
