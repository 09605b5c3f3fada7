// Archives from outside are untrusted: each malformed input below must make
// unarchiving answer null with a message, never crash or allocate without
// bound.

#include "ArchiveTestNode.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <functional>
#include <vector>

using platform::KeyedUnarchiver;
using rqtest::ArchiveTestNode;

namespace {

using Items = std::vector<std::pair<const char*, plist_t>>;

plist_t dict(const Items& items)
{
    plist_t d = plist_new_dict();
    for (const auto& [key, value] : items)
        plist_dict_set_item(d, key, value);
    return d;
}

plist_t array(const std::vector<plist_t>& items)
{
    plist_t a = plist_new_array();
    for (plist_t item : items)
        plist_array_append_item(a, item);
    return a;
}

plist_t uid(quint64 v)
{
    return plist_new_uid(v);
}
plist_t str(const char* text)
{
    return plist_new_string(text);
}
plist_t num(qint64 v)
{
    return plist_new_uint(quint64(v));
}

plist_t classDict(const char* name)
{
    return dict({{"$classname", str(name)}, {"$classes", array({str(name), str("NSObject")})}});
}

QByteArray toBinary(plist_t top)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(top, &bytes, &length);
    QByteArray data(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    plist_free(top);
    return data;
}

// A keyed archive whose $objects are "$null", the test node's class (UID 1)
// and then the given objects (UID 2 onwards); the root is UID 2.
QByteArray keyed(std::vector<plist_t> objects, plist_t top = nullptr, const char* first = "$null")
{
    objects.insert(objects.begin(), {str(first), classDict(ArchiveTestNode::ClassName)});
    return toBinary(dict({{"$archiver", str("NSKeyedArchiver")},
                          {"$version", num(100000)},
                          {"$top", top ? top : dict({{"root", uid(2)}})},
                          {"$objects", array(objects)}}));
}

plist_t node(Items members)
{
    members.insert(members.begin(), {"$class", uid(1)});
    return dict(members);
}

// Raw binary property list: each object is given as its bytes, references
// are 4 bytes wide, offsets 8, object 0 is the top.
QByteArray rawPlist(const std::vector<QByteArray>& objects)
{
    QByteArray data("bplist00");
    std::vector<quint64> offsets;
    for (const QByteArray& object : objects) {
        offsets.push_back(quint64(data.size()));
        data += object;
    }
    const quint64 table = quint64(data.size());
    for (quint64 offset : offsets) {
        char be[8];
        qToBigEndian(offset, be);
        data.append(be, 8);
    }
    QByteArray trailer(32, '\0');
    trailer[6] = 8;
    trailer[7] = 4;
    qToBigEndian(quint64(objects.size()), trailer.data() + 8);
    qToBigEndian(table, trailer.data() + 24);
    return data + trailer;
}

QByteArray arrayOfRefs(const std::vector<quint32>& refs)
{
    QByteArray bytes(1, char(0xA0 | std::min<size_t>(refs.size(), 0xF)));
    if (refs.size() >= 0xF) {
        bytes[0] = char(0xAF);
        bytes += char(0x12);
        char be[4];
        qToBigEndian(quint32(refs.size()), be);
        bytes.append(be, 4);
    }
    for (quint32 ref : refs) {
        char be[4];
        qToBigEndian(ref, be);
        bytes.append(be, 4);
    }
    return bytes;
}

// Arrays nested `levels` deep, each holding `fanout` references to the next.
QByteArray nestedArrays(int levels, int fanout)
{
    std::vector<QByteArray> objects;
    for (int i = 0; i < levels; ++i)
        objects.push_back(arrayOfRefs(std::vector<quint32>(size_t(fanout), quint32(i + 1))));
    objects.push_back(arrayOfRefs({}));
    return rawPlist(objects);
}

QByteArray validArchive()
{
    auto root = ArchiveTestNode::make(QStringLiteral("root"));
    root->children = {ArchiveTestNode::make(QStringLiteral("child"))};
    return platform::KeyedArchiver::archivedData(root);
}

struct HostileCase {
    const char* name;
    std::function<QByteArray()> make;
    const char* message; // expected in the error text
};

const std::vector<HostileCase>& hostileCases()
{
    static const std::vector<HostileCase> cases = {
        {"empty", [] { return QByteArray(); }, "not a binary property list"},
        {"garbage", [] { return QByteArray(200, 'x'); }, "not a binary property list"},
        {"xml", [] { return QByteArray("<?xml version=\"1.0\"?><plist><dict/></plist>"); },
         "not a binary property list"},
        {"truncated", [] { return validArchive().left(validArchive().size() / 2); }, "trailer"},
        {"middle cut out, trailer kept",
         [] {
             const QByteArray data = validArchive();
             return data.left(data.size() / 3) + data.right(32);
         },
         "offset table"},
        {"trailer points past the end",
         [] {
             QByteArray data = validArchive();
             qToBigEndian(quint64(1) << 40, data.data() + data.size() - 8);
             return data;
         },
         "offset table"},
        {"plain array, not keyed", [] { return toBinary(array({str("a")})); }, "not a keyed archive"},
        {"missing $top",
         [] {
             return toBinary(
                 dict({{"$archiver", str("NSKeyedArchiver")}, {"$objects", array({str("$null")})}}));
         },
         "no root object"},
        {"root not a UID",
         [] {
             return keyed({node({})}, dict({{"root", str("x")}}));
         },
         "no root object"},
        {"no $null first", [] { return keyed({node({})}, nullptr, "first"); }, "objects are missing"},
        {"root UID out of range",
         [] {
             return keyed({node({})}, dict({{"root", uid(99)}}));
         },
         "bad object reference 99"},
        {"member UID out of range",
         [] {
             return keyed({node({{"name", uid(50)}})});
         },
         "bad object reference 50"},
        {"root is a string", [] { return keyed({str("tape")}); }, "root is not an object"},
        {"unknown class",
         [] {
             return keyed({dict({{"$class", uid(3)}}), classDict("NSSecretThing")});
         },
         "unknown class 'NSSecretThing'"},
        {"class reference not a class",
         [] {
             return keyed({dict({{"$class", uid(0)}})});
         },
         "bad class reference"},
        {"object without a class",
         [] {
             return keyed({dict({{"name", str("x")}})});
         },
         "has no class"},
        {"number key holds a string",
         [] {
             return keyed({node({{"count", uid(3)}}), str("7")});
         },
         "'count' is not a number"},
        {"32-bit key holds a 64-bit value",
         [] {
             return keyed({node({{"count", num(qint64(1) << 40)}})});
         },
         "32-bit"},
        {"object key holds a value",
         [] {
             return keyed({node({{"peer", uid(3)}}), str("x")});
         },
         "'peer' is not an object"},
        {"object list holds a value",
         [] {
             return keyed({node({{"children", uid(3)}}),
                           dict({{"$class", uid(4)}, {"NS.objects", array({uid(5)})}}), classDict("NSArray"),
                           str("x")});
         },
         "not an object"},
        {"array holding itself",
         [] {
             return keyed({node({{"name", uid(3)}}),
                           dict({{"$class", uid(4)}, {"NS.objects", array({uid(3)})}}),
                           classDict("NSMutableArray")});
         },
         "refer to themselves"},
        {"dictionary key not a string",
         [] {
             return keyed(
                 {node({{"name", uid(3)}}),
                  dict({{"$class", uid(4)}, {"NS.keys", array({uid(5)})}, {"NS.objects", array({uid(5)})}}),
                  classDict("NSDictionary"), num(1)});
         },
         "not a string"},
        {"date out of range",
         [] {
             return keyed({node({{"name", uid(3)}}),
                           dict({{"$class", uid(4)}, {"NS.time", plist_new_real(1e300)}}),
                           classDict("NSDate")});
         },
         "valid time"},
        {"object reports bad input",
         [] {
             return keyed({node({{"name", uid(3)}}), str("fail")});
         },
         "refused by the object"},
        {"object throws",
         [] {
             return keyed({node({{"name", uid(3)}}), str("throw")});
         },
         "thrown by the object"},
        {"objects nested too deeply",
         [] {
             std::vector<plist_t> chain;
             for (int i = 0; i < 2000; ++i)
                 chain.push_back(node({{"peer", uid(quint64(i) + 3)}}));
             chain.push_back(node({}));
             return keyed(chain);
         },
         "nested too deeply"},
        {"property list nested too deeply", [] { return nestedArrays(100000, 1); }, "nested too deeply"},
        {"property list shared exponentially", [] { return nestedArrays(40, 2); }, "too large"},
        {"property list holding itself", [] { return rawPlist({arrayOfRefs({0})}); }, "refers to itself"},
        {"huge array count",
         [] {
             QByteArray object("\xAF\x12\xFF\xFF\xFF\xFF", 6);
             return rawPlist({object});
         },
         "truncated"},
    };
    return cases;
}

TEST(KeyedUnarchiverHostile, EachMalformedArchiveFailsWithAMessage)
{
    ArchiveTestNode::registerClass();
    ASSERT_TRUE(KeyedUnarchiver::unarchiveObject(validArchive()));
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(c.make(), &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
    }
}

// Every byte of a valid archive overwritten in turn: whatever libplist and
// the unarchiver make of it, they must come back.
TEST(KeyedUnarchiverHostile, CorruptedBytesNeverCrash)
{
    ArchiveTestNode::registerClass();
    const QByteArray valid = validArchive();
    for (qsizetype i = 0; i < valid.size(); ++i) {
        for (char value : {'\x00', '\x0F', '\x7F', '\xFF'}) {
            QByteArray data = valid;
            data[i] = value;
            QString error;
            if (!KeyedUnarchiver::unarchiveObject(data, &error)) {
                EXPECT_FALSE(error.isEmpty()) << "byte " << i;
            }
        }
    }
}

} // namespace
