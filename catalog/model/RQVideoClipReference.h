#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "platform/Coding.h"
#include "platform/Object.h"

#include <QString>

#include <memory>

class RQMasterCatalog;

// Names one clip by the globally unique ids of its tape and of the clip, so a
// catalog-wide group can be stored apart from the tapes. The catalog resolves
// the reference; the clip found is kept while it stays on a tape. A reference
// whose clip cannot be found (its tape is missing or on a volume that is not
// mounted) answers null and asks again on the next call. Archived with the two
// ids only.
class RQVideoClipReference : public platform::Object, public platform::Coding {
public:
    // A reference to the clip, already resolved. A null clip fails an assertion.
    static std::shared_ptr<RQVideoClipReference> videoClipReferenceForVideoClip(const RQVideoClipPtr& clip);
    static std::shared_ptr<RQVideoClipReference> create(const QString& tapeUniqueId,
                                                        const QString& clipUniqueId);
    static void registerArchiveClass();

    QString tapeUniqueId() const { return m_tapeUniqueId; }
    QString clipUniqueId() const { return m_clipUniqueId; }

    std::shared_ptr<RQMasterCatalog> masterCatalog() const { return m_masterCatalog.lock(); }
    void setMasterCatalog(const std::shared_ptr<RQMasterCatalog>& catalog) { m_masterCatalog = catalog; }

    // The clip, or null when it cannot be resolved now. A clip that has left
    // its tape (removed, or its tape deleted) is no longer answered.
    RQVideoClipPtr videoClip();

    QString archiveClassName() const override { return QStringLiteral("RQVideoClipReference"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    QString m_tapeUniqueId;
    QString m_clipUniqueId;
    std::weak_ptr<RQMasterCatalog> m_masterCatalog;
    RQVideoClipPtr m_cachedVideoClip;
};
