#pragma once

#include <QString>

// Which folder holds which of the programs' files. A program folder the user can write (a build
// folder, a portable copy) holds everything, read and written. Installed where the user cannot
// write, the shipped files are read from the install folder and everything the programs write
// lives in the user's own folder, $XDG_DATA_HOME/Tavlo_WebServer; the page templates a user may
// edit are copied there on first use and read from there from then on. Every path of a program
// file is asked of this class.
class ProgramFolders {
public:
    // The running program's folders: the executable's folder, and the user's folder (created
    // here) when the executable's folder cannot be written.
    static ProgramFolders forThisProgram();
    // The rule: an install folder that can be written holds everything; otherwise userFolder
    // holds what is written (created here).
    static ProgramFolders decide(const QString& installFolder, bool installWritable,
                                 const QString& userFolder);
    // Whether this user may create files in the folder.
    static bool writable(const QString& folder);
    // $XDG_DATA_HOME/Tavlo_WebServer, shared by both desktop programs.
    static QString userDataFolder();

    // One folder that holds everything (a build folder, a portable copy, a test's folder).
    ProgramFolders(const QString& folder); // NOLINT: a plain folder is a complete program folder

    // True when written files live apart from the install folder.
    bool separate() const { return installFolder_ != writtenFolder_; }
    QString installFolder() const { return installFolder_; }
    QString writtenFolder() const { return writtenFolder_; }

    // A file shipped with the programs and only read (help.htm, eula.txt, splash.jpg, skins/,
    // icons/, update-key.pub).
    QString shipped(const QString& name) const;
    // Another program of the installation (search).
    QString program(const QString& name) const;
    // A file the programs write and read back (logs, banlist.dat, filetypes.dat, fetched lists,
    // fetched updates); the folders it lies in are created.
    QString written(const QString& name) const;
    // A page template the user may edit (files_blank.htm, index.htm, result_blank.htm ...): the
    // user's copy, made from the shipped one on first use and never replaced afterwards; the
    // shipped one when no copy can be made.
    QString editableTemplate(const QString& name) const;

private:
    ProgramFolders(QString installFolder, QString writtenFolder);

    QString installFolder_;
    QString writtenFolder_;
};
