/*
 * Builds the two shared top-level items on first use and recognises them among the outline's items
 * by dynamic type, then by root value.
 */
#include "app/outline/RQOutline.h"

const std::shared_ptr<RQOutlineTopLevelItem>& RQOutlineTopLevelItem::tapes()
{
    static const auto item = std::make_shared<RQOutlineTopLevelItem>(Root::Tapes);
    return item;
}

const std::shared_ptr<RQOutlineTopLevelItem>& RQOutlineTopLevelItem::groups()
{
    static const auto item = std::make_shared<RQOutlineTopLevelItem>(Root::Groups);
    return item;
}

bool RQOutlineTopLevelItem::isRoot(const platform::ObjectPtr& item, Root root)
{
    // Casting a null item yields null, so a row without an item answers false.
    const auto* topLevel = dynamic_cast<const RQOutlineTopLevelItem*>(item.get());
    return topLevel && topLevel->root() == root;
}

bool RQOutlineTopLevelItem::isTopLevelItem(const platform::ObjectPtr& item)
{
    return dynamic_cast<const RQOutlineTopLevelItem*>(item.get()) != nullptr;
}
