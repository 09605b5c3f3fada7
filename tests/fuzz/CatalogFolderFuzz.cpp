// A whole catalog folder (tape folders with their archives, the group files,
// the keywords, the clip numbering), packed into one input and read the way
// the application reads its catalog when it starts.
#include "catalog/keywords/RQKeywordHandler.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/Prefs.h"
#include "platform/NotificationQueue.h"
#include "platform/UndoManager.h"
#include "tests/fuzz/FolderPacking.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rqfuzz::setUp();
    const QString folder = QDir(rqfuzz::scratchFolder()).filePath(QStringLiteral("Catalog"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    rqfuzz::unpackFolder(rqfuzz::bytes(data, size), folder);
    Prefs::sharedPrefs().setCatalogLocation(folder);
    {
        auto catalog = RQMasterCatalog::create();
        const auto undo = std::make_shared<platform::UndoManager>();
        catalog->setUndoManager(undo);
        if (catalog->createAndSetupCatalog()) {
            catalog->readFromFilesystem();
            for (const auto& tape : catalog->videoSources()) {
                for (const auto& clip : tape->allClips())
                    (void)clip->filesystemName();
            }
            if (const auto keywords = RQKeywordHandler::sharedKeywordHandlerForMasterCatalog(catalog))
                (void)keywords->rootKeywords().size();
        }
        QCoreApplication::processEvents();
        platform::NotificationQueue::defaultQueue().flush();
        RQKeywordHandler::invalidateSharedKeywordHandler();
        platform::NotificationQueue::defaultQueue().flush();
        // Whatever undo steps the input left are dropped, so nothing of one
        // input outlives it and a leak report names a real leak.
        undo->removeAllActions();
    }
    QCoreApplication::processEvents();
    return 0;
}
