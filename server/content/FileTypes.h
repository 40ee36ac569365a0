#pragma once

// The table of known file types with their hidden flags, kept in filetypes.dat of the program
// folder. One table lives for the whole run (SiteContent::fileTypes()); the catalogue asks
// IsVisibleType for every name it lists, which also registers a type met for the first time.
//
//   FileTypes types;
//   types.load(folders.written("filetypes.dat"));   // throws with more than 100 types
//   if (types.IsVisibleType("SONG.MP3")) ...
//   types.save(path);                               // the hide/unhide window, on OK

#include <QChar>
#include <QString>

#include <array>

class FileTypes {
public:
    static constexpr int RowCount = 100;
    static constexpr QChar Shown = QLatin1Char('0');
    static constexpr QChar Hidden = QLatin1Char('1');

    struct Row {
        QString extension;  // without the dot; empty for a free row
        QChar flag = Shown; // only '0' shows a type
    };

    // Rows are numbered 1 to RowCount.
    const Row& row(int number) const { return rows_.at(static_cast<size_t>(number - 1)); }
    Row& row(int number) { return rows_.at(static_cast<size_t>(number - 1)); }
    // Number of the row holding the extension (ignoring case), 0 when none does.
    int find(const QString& extension) const;
    // Empties every row (flags back to shown).
    void clear();

    // Reads filetypes.dat (created empty when missing): one line per row, extension followed
    // by its flag character; empty lines are skipped. Throws std::runtime_error at a 101st
    // type, or when the file cannot be created or read. Free rows end up shown.
    void load(const QString& path);
    // The lines of filetypes.dat: one per row that has an extension, each ending in CR LF.
    QByteArray format() const;
    // Writes format() to the file, replacing it; throws when it cannot be written.
    void save(const QString& path) const;

    // True when the name's type (the text after its last '.') is shown. A type not yet in the
    // table is registered into the first free row; with no free row it is not offered.
    bool IsVisibleType(const QString& name);
    // Registers the extension with the flag '0' into the first free row unless some row has it;
    // false when the table is full. Used for the types present in a folder.
    bool addShown(const QString& extension);

private:
    std::array<Row, RowCount> rows_;
};
