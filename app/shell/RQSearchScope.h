#pragma once

#include <QString>

#include <optional>

// The search field's scope and searched field, and the tags of the search
// menu's items that choose them: tags 0 to 3 search all tapes, 10 to 13 the
// selection; the tag modulo 10 names the field (0 "All Fields", 1 "name",
// 2 "description", 3 "keywords"). A pure table, shared by the menu's check
// mark, the menu's choice and the stored preferences.
struct RQSearchScope {
    QString type;    // "All Tapes Search" or "Selection Search"
    QString subType; // "All Fields", "name", "description" or "keywords"

    // A scope as stored in the preferences, made one the menu can show: a
    // scope other than "All Tapes Search" searches the selection, and a field
    // other than the four searches all fields (an unknown field would stay
    // the search key and match nothing while the menu checks "All Fields").
    static RQSearchScope normalized(const QString& type, const QString& subType);

    // The tag of the menu item that shows this scope (any unknown field as 0).
    int tag() const;
    // The scope after choosing the item with `tag`: up to 9 all tapes, above
    // 9 the selection; the field follows the tag's last digit when it is 0 to
    // 3 and stays as it is otherwise.
    RQSearchScope choosingTag(int tag) const;
    // The field a tag chooses, when it chooses one.
    static std::optional<QString> subTypeForTag(int tag);

    bool searchesAllTapes() const;
    bool searchesAllFields() const;

    bool operator==(const RQSearchScope& other) const = default;
};
