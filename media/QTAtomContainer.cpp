#include "media/QTAtomContainer.h"

#include <QtEndian>

namespace {

constexpr int kContainerHeaderSize = 12;
constexpr int kAtomHeaderSize = 20;
constexpr int kMaximumDepth = 32;
constexpr quint32 kRootType = QTAtomContainer::fourCC("sean");

quint32 be32(const char* p)
{
    return qFromBigEndian<quint32>(p);
}

quint16 be16(const char* p)
{
    return qFromBigEndian<quint16>(p);
}

// Reads the atoms that fill [begin, end) exactly, childCount of them when
// expected is not -1.
bool readAtoms(const QByteArray& data, qsizetype begin, qsizetype end, int expected, int depth,
               std::vector<QTAtomContainer::Atom>& out, QString& error)
{
    if (depth > kMaximumDepth) {
        error = QStringLiteral("atoms nested too deeply");
        return false;
    }
    qsizetype pos = begin;
    while (pos < end && (expected < 0 || int(out.size()) < expected)) {
        if (end - pos < kAtomHeaderSize) {
            error = QStringLiteral("truncated atom header at offset %1").arg(pos);
            return false;
        }
        const char* header = data.constData() + pos;
        const quint32 size = be32(header);
        if (size < quint32(kAtomHeaderSize) || size > quint64(end - pos)) {
            error = QStringLiteral("atom size %1 out of range at offset %2").arg(size).arg(pos);
            return false;
        }
        QTAtomContainer::Atom atom;
        atom.type = be32(header + 4);
        atom.id = be32(header + 8);
        const int childCount = be16(header + 14);
        const qsizetype contentBegin = pos + kAtomHeaderSize;
        const qsizetype atomEnd = pos + size;
        if (childCount > 0) {
            if (!readAtoms(data, contentBegin, atomEnd, childCount, depth + 1, atom.children, error))
                return false;
            if (int(atom.children.size()) != childCount) {
                error = QStringLiteral("atom at offset %1 holds fewer children than it counts").arg(pos);
                return false;
            }
        } else {
            atom.data = data.mid(contentBegin, atomEnd - contentBegin);
        }
        out.push_back(std::move(atom));
        pos = atomEnd;
    }
    if (expected >= 0 && pos != end) {
        error = QStringLiteral("stray bytes after the children of an atom at offset %1").arg(pos);
        return false;
    }
    return true;
}

void writeAtom(const QTAtomContainer::Atom& atom, QByteArray& out)
{
    const qsizetype start = out.size();
    out.append(kAtomHeaderSize, '\0');
    for (const auto& child : atom.children)
        writeAtom(child, out);
    if (atom.children.empty())
        out.append(atom.data);
    char* header = out.data() + start;
    qToBigEndian<quint32>(quint32(out.size() - start), header);
    qToBigEndian<quint32>(atom.type, header + 4);
    qToBigEndian<quint32>(atom.id, header + 8);
    qToBigEndian<quint16>(quint16(atom.children.size()), header + 14);
}

} // namespace

QString QTAtomContainer::fourCCText(quint32 code)
{
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text.append(QChar::fromLatin1(char((code >> shift) & 0xFF)));
    return text;
}

std::optional<QTAtomContainer> QTAtomContainer::fromData(const QByteArray& data, QString* error)
{
    QString message;
    QTAtomContainer container;
    if (data.size() < kContainerHeaderSize) {
        message = QStringLiteral("shorter than an atom container header");
    } else {
        std::vector<Atom> atoms;
        if (readAtoms(data, kContainerHeaderSize, data.size(), -1, 0, atoms, message)) {
            if (atoms.size() == 1 && atoms.front().type == kRootType)
                container.m_atoms = std::move(atoms.front().children);
            else
                container.m_atoms = std::move(atoms);
            return container;
        }
    }
    if (error)
        *error = message;
    return std::nullopt;
}

QByteArray QTAtomContainer::toData() const
{
    QByteArray out(kContainerHeaderSize, '\0');
    Atom root;
    root.type = kRootType;
    root.id = 1;
    root.children = m_atoms;
    writeAtom(root, out);
    return out;
}

const QTAtomContainer::Atom* QTAtomContainer::findIn(const std::vector<Atom>& atoms, quint32 type, quint32 id)
{
    for (const auto& atom : atoms) {
        if (atom.type == type && atom.id == id)
            return &atom;
    }
    return nullptr;
}

QTAtomContainer::Atom* QTAtomContainer::findIn(std::vector<Atom>& atoms, quint32 type, quint32 id)
{
    return const_cast<Atom*>(findIn(std::as_const(atoms), type, id));
}

QTAtomContainer::Atom& QTAtomContainer::findOrInsert(std::vector<Atom>& atoms, quint32 type, quint32 id)
{
    if (Atom* atom = findIn(atoms, type, id))
        return *atom;
    Atom atom;
    atom.type = type;
    atom.id = id;
    atoms.push_back(std::move(atom));
    return atoms.back();
}

QByteArray QTAtomContainer::bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(value, bytes.data());
    return bytes;
}

QByteArray QTAtomContainer::bigEndian16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian<quint16>(value, bytes.data());
    return bytes;
}

std::optional<quint32> QTAtomContainer::read32(const Atom* atom, int offset)
{
    if (!atom || offset < 0 || atom->data.size() < offset + 4)
        return std::nullopt;
    return be32(atom->data.constData() + offset);
}
