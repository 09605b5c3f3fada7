#include "output/burning/RQLibburn.h"

#include "output/burning/RQBurnDevice.h"
#include "output/burning/RQDiscLayout.h"
#include "platform/Localization.h"

#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <cstdint>

#include <libburn/libburn.h>
#include <libisofs/libisofs.h>

// libburn declares its types inside namespace burn in C++; libisofs names
// the same C struct burn_source at global scope.
using namespace burn;
using BurnSource = burn::burn_source;

namespace {

constexpr qint64 blockSize = 2048;

// libburn's queued messages of severity SORRY and worse, oldest first.
QString takeLibburnMessages()
{
    QStringList texts;
    for (;;) {
        int code = 0;
        int osErrno = 0;
        char text[BURN_MSGS_MESSAGE_LEN] = {};
        char severity[80] = {};
        if (burn_msgs_obtain(const_cast<char*>("SORRY"), &code, text, &osErrno, severity) <= 0)
            break;
        texts << QString::fromLocal8Bit(text).trimmed();
    }
    texts.removeAll(QString());
    return texts.join(QLatin1Char('\n'));
}

// One grabbed drive for the length of a scope; the lock must be held.
class GrabbedDrive {
public:
    explicit GrabbedDrive(const QString& address)
    {
        QByteArray adr = address.toLocal8Bit();
        if (adr.size() >= BURN_DRIVE_ADR_LEN)
            return;
        if (burn_drive_scan_and_grab(&m_infos, adr.data(), 1) == 1 && m_infos)
            m_drive = m_infos[0].drive;
    }
    ~GrabbedDrive()
    {
        if (m_drive)
            burn_drive_release(m_drive, 0);
        if (m_infos)
            burn_drive_info_free(m_infos);
    }
    GrabbedDrive(const GrabbedDrive&) = delete;
    GrabbedDrive& operator=(const GrabbedDrive&) = delete;

    burn_drive* drive() const { return m_drive; }

private:
    burn_drive_info* m_infos = nullptr;
    burn_drive* m_drive = nullptr;
};

// The disc image of a layout as a libburn source, built by libisofs.
class DiscImage {
public:
    DiscImage() = default;
    ~DiscImage()
    {
        if (m_source)
            burn_source_free(m_source);
        if (m_options)
            iso_write_opts_free(m_options);
        if (m_image)
            iso_image_unref(m_image);
    }
    DiscImage(const DiscImage&) = delete;
    DiscImage& operator=(const DiscImage&) = delete;

    // Empty on success, else the reason.
    QString build(const RQDiscLayout& layout)
    {
        const QByteArray volumeId = RQDiscLayout::volumeId(layout.discName()).toUtf8();
        if (iso_image_new(volumeId.constData(), &m_image) < 0)
            return platform::tr("The disc image could not be set up.");
        iso_image_set_application_id(m_image, "Reelquill");
        QHash<QString, IsoDir*> folders;
        folders.insert(QString(), iso_image_get_root(m_image));
        for (const RQDiscLayout::Entry& entry : layout.entries()) {
            const int slash = entry.discPath.lastIndexOf(QLatin1Char('/'));
            IsoDir* parent = folders.value(slash < 0 ? QString() : entry.discPath.left(slash));
            if (!parent)
                return platform::tr("The disc image could not be set up.");
            const QByteArray name = entry.discPath.mid(slash + 1).toUtf8();
            const QByteArray source = QFile::encodeName(entry.sourcePath);
            int result = 0;
            if (entry.kind == RQDiscLayout::Kind::Folder) {
                IsoDir* folder = nullptr;
                result = iso_tree_add_new_dir(parent, name.constData(), &folder);
                if (folder) {
                    iso_node_set_permissions(reinterpret_cast<IsoNode*>(folder), 0755);
                    folders.insert(entry.discPath, folder);
                }
            } else if (entry.kind == RQDiscLayout::Kind::Link) {
                const QByteArray target = QFile::encodeName(entry.linkTarget);
                result = iso_tree_add_new_symlink(parent, name.constData(), target.constData(), nullptr);
            } else {
                result =
                    iso_tree_add_new_node(m_image, parent, name.constData(), source.constData(), nullptr);
            }
            if (result < 0)
                return platform::tr("“%1” could not be put on the disc.").arg(entry.sourcePath);
        }
        if (iso_write_opts_new(&m_options, 0) < 0)
            return platform::tr("The disc image could not be set up.");
        // Level 3 lets files over 4 GiB (a long DV capture) span several extents.
        iso_write_opts_set_iso_level(m_options, 3);
        iso_write_opts_set_rockridge(m_options, 1);
        iso_write_opts_set_joliet(m_options, 1);
        iso_write_opts_set_joliet_longer_paths(m_options, 1);
        // The disc's name as typed, lower case and all, also in the primary descriptor.
        iso_write_opts_set_relaxed_vol_atts(m_options, 1);
        ::burn_source* source = nullptr;
        if (iso_image_create_burn_source(m_image, m_options, &source) < 0 || !source)
            return platform::tr("The disc image could not be set up.");
        m_source = reinterpret_cast<BurnSource*>(source);
        return {};
    }

    BurnSource* source() const { return m_source; }
    qint64 size() const { return m_source ? qint64(m_source->get_size(m_source)) : 0; }

private:
    IsoImage* m_image = nullptr;
    IsoWriteOpts* m_options = nullptr;
    BurnSource* m_source = nullptr;
};

// The parts of one write job, freed in reverse order.
struct WriteJob {
    BurnSource* fifo = nullptr;
    burn_disc* disc = nullptr;
    burn_session* session = nullptr;
    burn_track* track = nullptr;
    burn_write_opts* options = nullptr;
    ~WriteJob()
    {
        if (options)
            burn_write_opts_free(options);
        if (track)
            burn_track_free(track);
        if (session)
            burn_session_free(session);
        if (disc)
            burn_disc_free(disc);
        if (fifo)
            burn_source_free(fifo);
    }
};

class LibburnDevice : public RQBurnDevice {
public:
    LibburnDevice(QString address, QString displayName)
        : m_address(std::move(address)), m_displayName(std::move(displayName))
    {
    }

    QString address() const override { return m_address; }
    QString displayName() const override { return m_displayName; }

    RQBurnMediaState readMediaState() override
    {
        RQBurnMediaState state;
        if (!RQLibburn::initialize())
            return state;
        std::lock_guard guard(RQLibburn::lock());
        GrabbedDrive grabbed(m_address);
        if (!grabbed.drive())
            return state;
        const burn_disc_status status = burn_disc_get_status(grabbed.drive());
        if (status == BURN_DISC_EMPTY || status == BURN_DISC_UNREADY || status == BURN_DISC_UNSUITABLE)
            return state;
        state.mediaIsPresent = true;
        state.mediaIsBlank = status == BURN_DISC_BLANK;
        burn_write_opts* options = burn_write_opts_new(grabbed.drive());
        const off_t free = burn_disc_available_space(grabbed.drive(), options);
        burn_write_opts_free(options);
        // Whole blocks, as the drive counts them.
        state.freeBytes = qint64(free) / blockSize * blockSize;
        takeLibburnMessages();
        return state;
    }

    QString burn(const RQDiscLayout& layout, const Progress& progress, std::atomic<bool>& cancel) override
    {
        if (!RQLibburn::initialize())
            return platform::tr("The disc burning library could not be started.");
        std::lock_guard guard(RQLibburn::lock());
        takeLibburnMessages();
        DiscImage image;
        if (const QString error = image.build(layout); !error.isEmpty())
            return error;
        GrabbedDrive grabbed(m_address);
        if (!grabbed.drive())
            return withDetails(platform::tr("The burner “%1” is not available.").arg(m_displayName));
        burn_drive* drive = grabbed.drive();
        if (burn_disc_get_status(drive) != BURN_DISC_BLANK)
            return platform::tr("Inserted media is not blank");

        WriteJob job;
        job.fifo = burn_fifo_source_new(image.source(), 2048, 2048, 0);
        job.disc = burn_disc_create();
        job.session = burn_session_create();
        job.track = burn_track_create();
        burn_disc_add_session(job.disc, job.session, BURN_POS_END);
        burn_track_define_data(job.track, 0, 0, 1, BURN_MODE1);
        if (!job.fifo || burn_track_set_source(job.track, job.fifo) != BURN_SOURCE_OK)
            return platform::tr("The disc image could not be set up.");
        burn_session_add_track(job.session, job.track, BURN_POS_END);
        job.options = burn_write_opts_new(drive);
        burn_write_opts_set_perform_opc(job.options, 0);
        burn_write_opts_set_multi(job.options, 0);
        burn_write_opts_set_underrun_proof(job.options, 1);
        char reasons[BURN_REASONS_LEN] = {};
        if (burn_write_opts_auto_write_type(job.options, job.disc, reasons, 0) == BURN_WRITE_NONE)
            return platform::tr("The disc cannot be written: %1").arg(QString::fromLocal8Bit(reasons));
        // The exact size of the image against what the disc really takes.
        const qint64 available = qint64(burn_disc_available_space(drive, job.options));
        if (image.size() > available)
            return platform::tr("Too many tapes selected. Not enough room on CD/DVD");

        burn_disc_write(job.options, job.disc);
        while (burn_drive_get_status(drive, nullptr) == BURN_DRIVE_SPAWNING)
            QThread::msleep(20);
        bool cancelSent = false;
        burn_progress status{};
        while (burn_drive_get_status(drive, &status) != BURN_DRIVE_IDLE) {
            if (cancel && !cancelSent) {
                burn_drive_cancel(drive);
                cancelSent = true;
            }
            if (progress && status.sectors > 0)
                progress(std::clamp(double(status.sector) / status.sectors, 0.0, 1.0));
            QThread::msleep(100);
        }
        if (!burn_drive_wrote_well(drive))
            return cancel ? platform::tr("The burn was cancelled.")
                          : withDetails(platform::tr("The disc could not be written."));
        if (progress)
            progress(1.0);
        return {};
    }

private:
    static QString withDetails(const QString& text)
    {
        const QString details = takeLibburnMessages();
        return details.isEmpty() ? text : text + QLatin1Char('\n') + details;
    }

    QString m_address;
    QString m_displayName;
};

} // namespace

namespace RQLibburn {

std::recursive_mutex& lock()
{
    static std::recursive_mutex mutex;
    return mutex;
}

bool initialize()
{
    static const bool initialized = [] {
        std::lock_guard guard(lock());
        if (!burn_initialize())
            return false;
        // Problems are collected and reported with the failed operation,
        // never printed on the console.
        burn_msgs_set_severities(const_cast<char*>("SORRY"), const_cast<char*>("NEVER"),
                                 const_cast<char*>("libburn: "));
        if (iso_init() < 0)
            return false;
        iso_set_msgs_severities(const_cast<char*>("NEVER"), const_cast<char*>("NEVER"),
                                const_cast<char*>("libisofs: "));
        return true;
    }();
    return initialized;
}

std::vector<DriveInfo> scanDrives(bool* scanned)
{
    std::vector<DriveInfo> drives;
    if (scanned)
        *scanned = false;
    if (!initialize())
        return drives;
    std::unique_lock guard(lock(), std::try_to_lock);
    if (!guard.owns_lock())
        return drives;
    burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    // The scan runs on libburn's own thread: it answers 0 until it is done.
    int scan = 0;
    while ((scan = burn_drive_scan(&infos, &count)) == 0)
        QThread::msleep(50);
    if (scan == 1 && infos) {
        for (unsigned int i = 0; i < count; ++i) {
            char address[BURN_DRIVE_ADR_LEN] = {};
            if (burn_drive_get_adr(&infos[i], address) <= 0)
                continue;
            const QString name = QStringLiteral("%1 %2")
                                     .arg(QString::fromLatin1(infos[i].vendor).trimmed(),
                                          QString::fromLatin1(infos[i].product).trimmed())
                                     .trimmed();
            drives.push_back({QString::fromLocal8Bit(address), name});
        }
    }
    if (infos)
        burn_drive_info_free(infos);
    takeLibburnMessages();
    if (scanned)
        *scanned = true;
    return drives;
}

std::shared_ptr<RQBurnDevice> makeDevice(const QString& address, const QString& displayName)
{
    return std::make_shared<LibburnDevice>(address, displayName);
}

std::shared_ptr<RQBurnDevice> imageFileDevice()
{
    const QString path = qEnvironmentVariable("REELQUILL_BURN_IMAGE");
    if (path.isEmpty())
        return nullptr;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return makeDevice(QStringLiteral("stdio:") + absolute,
                      platform::tr("Disc Image (%1)").arg(QFileInfo(absolute).fileName()));
}

} // namespace RQLibburn
