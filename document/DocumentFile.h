#pragma once

#include "document/CodePage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The encoding a document is read in and saved back in. The values are
// stored (the recovery journal): new ones go at the end.
enum class DocumentEncoding {
    Cp932,   // Shift-JIS as Windows defines it (the default)
    Utf8,    // valid UTF-8 with at least one non-ASCII character
    Utf8Bom, // starts with the UTF-8 byte-order mark
    EucJp,   // EUC-JP with the CP932 extensions (eucjp)
    Jis,     // ISO-2022-JP (jis)
    Utf16Le, // UTF-16, little-endian, after its byte-order mark
    Utf16Be, // UTF-16, big-endian, after its byte-order mark
};

struct DecodedDocument
{
    QString text;
    DocumentEncoding encoding = DocumentEncoding::Cp932;
};

// In this order: a file that starts with EF BB BF is UTF-8 with the mark; one
// that starts with FF FE or FE FF is UTF-16 (little- or big-endian) when its
// length after the mark is even and its units hold no unpaired surrogate; a
// file whose bytes are valid UTF-8 (strict: no overlong forms, no surrogates,
// nothing above U+10FFFF) with at least one non-ASCII character is UTF-8; a
// 7-bit file with escape sequences of ISO-2022-JP is JIS when it is in the
// form jis::encode writes (jis::keepsBytes); any other file with bytes of
// 0x80 or above is EUC-JP when its first detectionSampleBytes read as more
// plausible Japanese in EUC-JP than in CP932 (japaneseScore), else CP932.
// The empty file and pure ASCII are CP932.
DocumentEncoding detectEncoding(QByteArrayView bytes);
constexpr qsizetype detectionSampleBytes = 256 * 1024;

// How much a decoded text looks like Japanese: kana and the common kanji of
// JIS level 1 count for it; escapes, C1 controls, private-use characters and
// half-width punctuation (what the other code page makes of EUC-JP or CP932
// bytes) against it.
qint64 japaneseScore(QStringView text);

// Decodes in the detected encoding. A mark is not part of the text. Bytes
// that are not valid UTF-8 in a file with the mark become escapes
// (U+DC00 + byte, as in cp932), so that file too is written back byte for
// byte.
DecodedDocument decodeDocument(QByteArrayView bytes);

// Decodes in the given encoding (a reopen as the user chose), when that
// gives a text which encodes back to exactly the bytes with nothing
// reported; std::nullopt otherwise (an odd length or no mark for UTF-16,
// bytes that are not UTF-8, a JIS file in another form). A mark of the
// encoding is not part of the text.
std::optional<QString> decodeDocumentAs(QByteArrayView bytes, DocumentEncoding encoding);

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
// mark (the file would open as UTF-8). For EUC-JP and JIS (eucjp, jis) as
// they say; for UTF-16 the unpaired surrogates, escapes included. For CP932,
// EUC-JP, JIS and UTF-8 without the mark, also every character that is not
// ASCII, and every ESC, when the bytes would be detected as another encoding
// that reads them as another text (the file would open as that text).
// Whatever cannot be held is written as '?'.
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

// Reads a document file as decodeDocumentAs(readDocumentFile(path), encoding)
// would, with the same errors.
std::optional<QString> readDocumentAs(const QString &path, DocumentEncoding encoding);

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
