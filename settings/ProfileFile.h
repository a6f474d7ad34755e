#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// An INI file read and written key by key, with the semantics the editor
// relies on of the Windows profile-file functions:
//
// * Section and key names are matched without regard to letter case; the
//   first matching section is the one used, and within it the first matching
//   key. Lines before the first section belong to no section.
// * Blanks around names and values are ignored; a value in double quotes is
//   read without them. Text values are read up to MaxValueLength characters.
// * A missing file, section or key gives the caller's default.
// * Writing replaces the value where it stands, or adds the key after the last
//   key of its section, or adds the section at the end of the file; the file
//   is created on the first write. Every other line stays byte for byte.
//   Written lines end in CR LF; LF and CR line ends are read as well.
// * The file is CP932 while every text it holds fits; a write of a text
//   CP932 cannot hold turns it into UTF-8 with a byte-order mark, which it
//   stays. Both are read. Each write replaces the file as a document is
//   saved (writeDocumentFile): atomically, the file kept what it was.
//
// The parsed file is kept between calls and re-read only when the file on
// disk has changed (identity, size or times differ), so a group of reads
// costs one parse and a write is seen by the next read. A read looks its
// key up in a table made once per parse, so the cost of many reads grows
// with the file, not with the number of keys times the file.
//
// Writes made between beginWrites() and commitWrites() are held (reads see
// them) and go to the file in one replacement, one sync, at commitWrites();
// a write outside them replaces the file at once.
class ProfileFile
{
public:
    static constexpr int MaxValueLength = 2047;

    explicit ProfileFile(const QString &path);

    const QString &path() const { return filePath; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal, or hexadecimal after "0x", "0X" or "$"; anything else, an empty
    // value included, gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // A number; non-zero is true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // Each throws PlatformError "<path> に書き込めません。" with the reason on
    // a second line when the key cannot be written (the file cannot be
    // replaced or read, or the value cannot be held). A write held for
    // commitWrites() throws only where the value cannot be held or the file
    // cannot be read.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    void beginWrites();
    // Writes what was held, if anything, and ends the holding; throws as a
    // write does, and then the file is as it was.
    void commitWrites();

    // Whether a value can be written so that it reads back unchanged: no line
    // break and nothing that neither a CP932 nor a UTF-8 file can hold (an
    // unpaired surrogate). A write still fails when the file's encoding
    // cannot hold it, or when turning the file into UTF-8 would change
    // another line.
    static bool canStore(QStringView value);
    // The number rule of readInteger; nullopt where the default applies.
    static std::optional<int> parseInteger(QStringView text);

private:
    enum class Kind { Blank, Comment, Other, Section, Key };
    struct Line
    {
        QByteArray bytes; // the line's text as in the file, without its break
        QByteArray eol;   // "\r\n", "\n", "\r", or empty on an unterminated last line
        Kind kind = Kind::Blank;
        QString name;     // section or key name, trimmed
        QString value;    // key value, trimmed, quotes not yet removed
    };
    struct Stamp
    {
        bool exists = false;
        quint64 device = 0, inode = 0;
        qint64 size = 0;
        qint64 mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        bool operator==(const Stamp &) const = default;
    };

    // A key written and not yet in the file.
    struct HeldWrite
    {
        QString section, key;
        QString value;
    };
    // Where a section's keys are: its first header's line, the line after
    // which a new key goes, and its keys' first lines by folded name.
    struct SectionIndex
    {
        qsizetype insertAfter = -1;
        QHash<QString, qsizetype> keys;
    };

    static Line parseLine(QByteArray bytes, QByteArray eol, bool utf8);
    Stamp currentStamp() const;
    // Brings the cached lines up to date with the file; false when the file
    // exists but cannot be read.
    bool refresh() const;
    void buildIndex() const;
    // Index of the first matching key line, or -1. Sets insertAfter to the
    // index after which a new key of the section goes (-1: no such section).
    qsizetype findKey(const QString &section, const QString &key, qsizetype *insertAfter) const;
    const HeldWrite *findHeld(const QString &section, const QString &key) const;
    // The held writes put into the lines, and the file replaced by them.
    void writeHeld();
    bool linesSurviveUtf8() const;
    [[noreturn]] void failWrite(const QString &reason) const;

    QString filePath;
    mutable QList<Line> lines;
    mutable QHash<QString, SectionIndex> sections; // by folded name, the first of each
    mutable bool indexed = false;
    mutable int linesUtf8 = -1; // whether the lines read the same in UTF-8; -1 unknown
    mutable Stamp stamp;
    mutable bool loaded = false;
    mutable int readError = 0; // the file exists but cannot be read: why
    mutable bool utf8 = false; // the file starts with the UTF-8 mark
    QList<HeldWrite> held;
    QHash<QString, qsizetype> heldIndex; // folded section NUL folded key -> held
    bool heldUtf8 = false;               // a held write needs a UTF-8 file
    bool holding = false;
};
