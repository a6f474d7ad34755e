#pragma once

#include <QFlags>
#include <QString>

// What an open or save dialog is given, and (fileName, filterIndex) what it
// gives back when the user confirms.
struct FileDialogOptions
{
    enum Option {
        HideReadOnly = 0x1,     // no read-only check box (this dialog never has one)
        PathMustExist = 0x2,    // the chosen file's directory must exist
        FileMustExist = 0x4,    // open only: the chosen file must exist
        NoReadOnlyReturn = 0x8, // the chosen file, when it exists, must be writable
        EnableSizing = 0x10,    // resizable (always so here)
        OverwritePrompt = 0x20, // save only: ask before choosing an existing file
    };
    Q_DECLARE_FLAGS(Options, Option)

    QString title;
    // Entries as "description|pattern|description|pattern"; a pattern may
    // list several masks separated by ';' ("*.html;*.htm").
    QString filter;
    int filterIndex = 1; // one-based, the entry selected
    QString defaultExt;  // without the dot; added to a name that has no suffix
    QString initialDir;
    QString fileName;    // proposed name in, chosen full path out
    Options options;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FileDialogOptions::Options)
