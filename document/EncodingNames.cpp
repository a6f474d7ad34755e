/*
 * Turns a document's encoding and line break into the short texts the user sees. Raw line-break
 * text is first classified into a LineBreak, and encodingStatusText then joins the two names into
 * one panel text.
 */
#include "document/EncodingNames.h"

QString encodingName(DocumentEncoding encoding)
{
    switch (encoding) {
    case DocumentEncoding::Cp932: return QStringLiteral("Shift-JIS");
    case DocumentEncoding::EucJp: return QStringLiteral("EUC-JP");
    case DocumentEncoding::Jis: return QStringLiteral("JIS");
    case DocumentEncoding::Utf8: return QStringLiteral("UTF-8");
    case DocumentEncoding::Utf8Bom: return QStringLiteral("UTF-8 BOM");
    case DocumentEncoding::Utf16Le: return QStringLiteral("UTF-16LE");
    case DocumentEncoding::Utf16Be: return QStringLiteral("UTF-16BE");
    }
    // Reached only by a value outside the enumerators; the null string then stands for no name.
    return QString();
}

LineBreak lineBreakKind(QStringView lineBreak)
{
    // The whole text has to match, so "\n\n" gives None.
    if (lineBreak == u"\r\n")
        return LineBreak::CrLf;
    if (lineBreak == u"\n")
        return LineBreak::Lf;
    if (lineBreak == u"\r")
        return LineBreak::Cr;
    return LineBreak::None;
}

QString lineBreakName(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::CrLf: return QStringLiteral("CRLF");
    case LineBreak::Lf: return QStringLiteral("LF");
    case LineBreak::Cr: return QStringLiteral("CR");
    case LineBreak::None: break;
    }
    return QString();
}

QString encodingStatusText(DocumentEncoding encoding, LineBreak lineBreak)
{
    const QString name = encodingName(encoding);
    // None adds nothing, so the encoding's name never ends in a stray space.
    return lineBreak == LineBreak::None ? name : name + u' ' + lineBreakName(lineBreak);
}
