#pragma once

#include "document/CodePage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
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
// back as their bytes. Also reported, since the file would not read back as
// the text: for UTF-8 with the mark, escapes whose bytes together form a
// UTF-8 sequence (the first of them); for UTF-8 without it, a U+FEFF that
// begins the text (it would read as the mark); for CP932, every character
// that is not ASCII when the bytes would be valid UTF-8 or start with its
// mark (the file would open as UTF-8). Whatever cannot be held is written as '?'.
QByteArray encodeDocument(QStringView text, DocumentEncoding encoding, EncodeReport *report = nullptr);

// The size of a document file, looked up without opening it. Throws
// PlatformError, with a message naming the file, when it is missing, a
// folder, not a regular file (a FIFO, a device) or cannot be looked at.
qint64 documentFileSize(const QString &path);

// The whole content of a document file. Throws PlatformError, with a message
// naming the file, when it is missing, a folder or not a regular file,
// unreadable, or 2 GiB or larger.
QByteArray readDocumentFile(const QString &path);

// Reads and decodes a document file as decodeDocument(readDocumentFile(path))
// would, with the same errors, but a slice of sliceBytes at a time: the
// file's bytes are never all held beside the text they decode to.
DecodedDocument readDocument(const QString &path, qsizetype sliceBytes = 4 * 1024 * 1024);

// Saves bytes as the file at path, keeping what the file is: a symbolic
// link is followed (its target is written), and owner, group, mode (set-ID
// bits included), access list and other hard links stay. Where a new file
// renamed over the old one keeps all of that, that is how it is saved;
// otherwise (another link to the file, an owner or group the new file could
// not be given, a folder that cannot be written, a file that cannot be
// replaced, a temporary name too long for the system) the old file is
// written in place after a copy of its bytes has been kept, beside it or in
// the cache directory, until the write has succeeded. A kill at any moment
// leaves the old file, the new file, or the old bytes in that copy (which
// recoverInterruptedSaves names at the next start, also after a save that
// failed with the file half written, until a later save of it succeeds).
// The record that makes this so is kept in the cache directory or, where
// that cannot be written, the runtime directory; where neither can, nothing
// is written. Throws PlatformError "<path> に書き込めません。" with the
// system's reason on a second line; a file read-only for the user, one of
// the kernel's (/proc, /sys) and bytes the editor would not open again
// (see opensAsDocument) are not written.
void writeDocumentFile(const QString &path, QByteArrayView bytes);

// How a save goes about it.
enum class SaveMethod {
    Rename,  // a new file beside the old one, renamed over it
    InPlace, // the old file written in place, its old bytes kept meanwhile
};
struct SaveSituation
{
    bool exists = false;         // the file is there
    unsigned long links = 1;     // its hard links
    bool folderWritable = false; // a new file can be made beside it
    bool ownerKept = false;      // a new file can be given its owner and group
    bool extendedAttributes = false; // it carries some (an access list, a label) a new file would lack
};
// Renaming where it keeps everything; writing in place otherwise.
SaveMethod chooseSaveMethod(const SaveSituation &situation);

// A copy of a file's old bytes that a killed save left behind.
struct KeptCopy
{
    QString file; // the file that was being saved
    QString copy; // where its old bytes are
};
// Looks at the saves a killed process left unfinished: removes the new
// files they had not yet put in place and the copies they had not finished,
// and returns the copies of old bytes that may be needed still (each is
// named again at every start until it is removed). Saves going on in
// another running instance are left alone.
QList<KeptCopy> recoverInterruptedSaves();

// For tests: called at each moment of a save (after each chunk written, the
// new file made, the rename, ...) with a name for that moment.
void setSaveStepHook(void (*hook)(const char *step));
// For tests: asked before each write, sync, truncation, mode change and
// rename of a save with a name for the call; an answer other than 0 fails
// that call with that errno.
void setSaveErrorHook(int (*hook)(const char *call));

// The largest document file that is read (just under 2 GiB).
constexpr qint64 maxDocumentFileSize = (qint64(1) << 31) - 1;
// Whether a file of that many bytes is one the editor opens: what a save
// writes must be.
bool opensAsDocument(qint64 bytes);
