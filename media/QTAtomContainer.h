#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// A movie exporter's settings in the atom container layout of QuickTime movie
// files. Every number is big-endian.
//
//   container header, 12 bytes: 10 reserved bytes (0), lock count (16 bits, 0)
//   root atom 'sean', ID 1, whose children are the top-level atoms
//   atom, 20-byte header then content:
//     size (32 bits, header included), type (four-character code), atom ID (32),
//     reserved (16), child count (16), reserved (32)
//     content: child atoms when the child count is not 0, else the leaf data
//
// Reading also accepts top-level atoms that follow the header without a root
// atom. The data comes from files a user may have edited: every size and count
// is checked against the bytes that hold it, and nesting is limited.
class QTAtomContainer {
public:
    struct Atom {
        quint32 type = 0;
        quint32 id = 1;
        QByteArray data;            // leaf content; empty when the atom has children
        std::vector<Atom> children; // an atom with children holds no data
    };

    static constexpr quint32 fourCC(const char (&code)[5])
    {
        return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) |
               (quint32(quint8(code[2])) << 8) | quint32(quint8(code[3]));
    }
    static QString fourCCText(quint32 code);

    // Nothing when the bytes are not a well-formed container; error says why.
    static std::optional<QTAtomContainer> fromData(const QByteArray& data, QString* error = nullptr);
    QByteArray toData() const;

    std::vector<Atom>& atoms() { return m_atoms; }
    const std::vector<Atom>& atoms() const { return m_atoms; }

    // The first atom of that type and ID among the top-level atoms or among a
    // parent's children; null when there is none.
    const Atom* find(quint32 type, quint32 id = 1) const { return findIn(m_atoms, type, id); }
    static const Atom* findIn(const std::vector<Atom>& atoms, quint32 type, quint32 id = 1);
    static Atom* findIn(std::vector<Atom>& atoms, quint32 type, quint32 id = 1);
    // Finds the atom or appends an empty one of that type and ID.
    static Atom& findOrInsert(std::vector<Atom>& atoms, quint32 type, quint32 id = 1);

    // Big-endian helpers for leaf data.
    static QByteArray bigEndian32(quint32 value);
    static QByteArray bigEndian16(quint16 value);
    // The 32-bit number at offset of an atom's data; nothing when too short.
    static std::optional<quint32> read32(const Atom* atom, int offset = 0);

private:
    std::vector<Atom> m_atoms;
};
