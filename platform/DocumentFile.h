#pragma once

#include "platform/CodePage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The encoding a document is read in and saved back in.
enum class DocumentEncoding {
    Cp932,   // Shift-JIS as Windows defines it (the default)
    Utf8,    // valid UTF-8 with at least one non-ASCII character
    Utf8Bom, // starts with the UTF-8 byte-order mark
};

struct DecodedDocument
{
    QString text;
    DocumentEncoding encoding = DocumentEncoding::Cp932;
};

// A file that starts with EF BB BF is UTF-8 with the mark; a file whose bytes
// are valid UTF-8 (strict: no overlong forms, no surrogates, nothing above
// U+10FFFF) with at least one non-ASCII character is UTF-8; every other file,
// the empty file and pure ASCII included, is CP932.
DocumentEncoding detectEncoding(QByteArrayView bytes);

// Decodes in the detected encoding. The mark is not part of the text. Bytes
// that are not valid UTF-8 in a file with the mark become escapes
// (U+DC00 + byte, as in cp932), so that file too is written back byte for
// byte.
DecodedDocument decodeDocument(QByteArrayView bytes);

// Encodes for saving; UTF-8 with the mark writes the mark first. The report
// (see EncodeReport) tells what the encoding cannot hold: for CP932 as
// cp932::encode says; for UTF-8 the unpaired surrogates, escapes included
// (a UTF-8 file cannot hold a raw byte and still be read as UTF-8); for UTF-8
// with the mark the unpaired surrogates other than escapes, which are written
// back as their bytes. Whatever cannot be held is written as '?'.
QByteArray encodeDocument(QStringView text, DocumentEncoding encoding, EncodeReport *report = nullptr);

// The whole content of a document file. Throws PlatformError, with a message
// naming the file, when it is missing, a folder or not a regular file,
// unreadable, or 2 GiB or larger.
QByteArray readDocumentFile(const QString &path);

// Reads and decodes a document file as decodeDocument(readDocumentFile(path))
// would, with the same errors, but a slice of sliceBytes at a time: the
// file's bytes are never all held beside the text they decode to.
DecodedDocument readDocument(const QString &path, qsizetype sliceBytes = 4 * 1024 * 1024);

// Replaces the file with bytes atomically (QSaveFile: written beside it, then
// renamed over it), so a failed or interrupted save leaves the old file
// whole. A symbolic link is followed: its target is replaced. Throws
// PlatformError naming the path when the file cannot be written, also when
// it exists and is read-only for the user.
void writeDocumentFile(const QString &path, QByteArrayView bytes);

// The largest document file that is read (just under 2 GiB).
constexpr qint64 maxDocumentFileSize = (qint64(1) << 31) - 1;
