#pragma once

#include "document/DocumentFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// The recovery journal's file format: what is needed to rebuild the open
// document exactly as it was after a crash.
//
// A journal is a header followed by records, each of them
//     u32 payload length | u8 kind | payload | u32 CRC-32 of kind and payload
// (little-endian). A writer only ever appends whole records; a journal cut
// anywhere (a crash while writing it) reads back up to its last whole record,
// and a record whose checksum does not match ends it the same way. Text is
// kept as UTF-16 units, so every character, every kind of line break and
// every escape of an undecodable byte (U+DC80..U+DCFF) comes back as it was.
//
// The first record (Start) names the document: its file (path as bytes,
// encoding, size and modification time at load; none for a new document)
// and what the text was when the journal began: empty (a new document), the
// file on disk (given by its size and CRC-32, checked before it is used), or
// unknown until a Text record follows. After it come Text records (the whole
// text), Edit records (positions [from, to) of the text store replaced by
// raw text) and State records (selection, whether the strip was shown, the
// time).
namespace journal {

// Who the document is.
struct Identity
{
    QByteArray path; // the file's path as bytes; empty for a new document
    DocumentEncoding encoding = DocumentEncoding::Cp932;
    qint64 size = -1;      // at load (or the last save), -1 when unknown
    qint64 modifiedNs = 0; // modification time then, ns since the epoch

    bool operator==(const Identity &) const = default;
};

// What the text was when the journal began.
enum class Base : quint8 {
    Empty = 0,   // a new document
    File = 1,    // the file's bytes, decoded in its encoding
    Unknown = 2, // a Text record gives it
};

// The caret and the rest of the view that comes back.
struct View
{
    qint64 anchor = 0;
    qint64 caret = 0;
    bool stripShown = false;
    qint64 timeMs = 0; // when it was written, ms since the epoch
};

QByteArray header();
QByteArray startRecord(const Identity &identity, Base base, quint32 fileCrc, qint64 fileSize, qint64 timeMs);
QByteArray textRecord(QStringView text);
QByteArray editRecord(qint64 from, qint64 to, QStringView raw);
QByteArray viewRecord(const View &view);

quint32 crc32(QByteArrayView bytes, quint32 crc = 0);

// The bytes of the file a File base names, for the reader; nullopt when it
// cannot be read.
using FileReader = std::function<std::optional<QByteArray>(const QByteArray &path)>;
// Reads the file itself.
std::optional<QByteArray> readBaseFile(const QByteArray &path);

// What a journal gives back.
struct Contents
{
    bool started = false;   // a whole Start record was found
    bool restorable = false; // the text could be rebuilt and something was changed
    bool baseMissing = false; // a File base whose file is gone or changed
    Identity identity;
    QString text;
    View view;
    qint64 edits = 0;        // Text and Edit records applied
    qsizetype wholeBytes = 0; // bytes up to the end of the last whole record
};

// Rebuilds the last whole state of a journal. Never throws; a record that
// is not whole, fails its checksum or does not fit the text ends the journal.
Contents read(QByteArrayView bytes, const FileReader &readFile = readBaseFile);

} // namespace journal
