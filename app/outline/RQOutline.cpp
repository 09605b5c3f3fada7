#include "app/outline/RQOutline.h"

const std::shared_ptr<RQOutlineTopLevelItem>& RQOutlineTopLevelItem::tapes()
{
    static const auto item = std::make_shared<RQOutlineTopLevelItem>(tapesText());
    return item;
}

const std::shared_ptr<RQOutlineTopLevelItem>& RQOutlineTopLevelItem::groups()
{
    static const auto item = std::make_shared<RQOutlineTopLevelItem>(groupsText());
    return item;
}

bool RQOutlineTopLevelItem::isTopLevelItem(const platform::ObjectPtr& item, const QString& text)
{
    const auto* topLevel = dynamic_cast<const RQOutlineTopLevelItem*>(item.get());
    return topLevel && topLevel->text() == text;
}
