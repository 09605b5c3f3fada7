/*
 * Sends one prepared mail over SMTP with libcurl and reports the outcome as text. send() sets up a
 * handle, blocks in curl_easy_perform while libcurl pulls the message through readUpload(), and
 * turns a failure into a sentence for the user. sendInBackground() runs send() on its own thread
 * and posts the result to the main thread, where done is called if the receiver still exists. An
 * empty string stands for success throughout.
 */
#include "panels/feedback/RQSMTPMailer.h"

#include "platform/Localization.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace {

// Read position within the message. data is a reference, so the message has to outlive the
// transfer; send() ensures that by blocking.
struct Upload {
    const QByteArray& data;
    qsizetype offset = 0;
};

// libcurl calls this until it returns 0, which ends the message. With room for 16384 bytes, a
// 20000-byte message goes out as 16384, then 3616, then 0.
size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<Upload*>(user);
    const size_t room = size * count;
    const size_t left = size_t(upload->data.size() - upload->offset);
    const size_t n = left < room ? left : room;
    std::memcpy(buffer, upload->data.constData() + upload->offset, n);
    upload->offset += qsizetype(n);
    return n;
}

QByteArray bracketed(const QString& address)
{
    return "<" + address.toUtf8() + ">";
}

} // namespace

QString RQSMTPMailer::send(const Delivery& delivery)
{
    const QString scheme = delivery.server.scheme();
    if (scheme != QLatin1String("smtp") && scheme != QLatin1String("smtps"))
        return platform::tr("The mail server address is not an smtp:// or smtps:// address.");
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return platform::tr("The mail could not be prepared.");
    CURL* handle = curl.get();
    const QByteArray url = delivery.server.toString(QUrl::FullyEncoded).toUtf8();
    const QByteArray from = bracketed(delivery.sender);
    const QByteArray user = delivery.user.toUtf8();
    const QByteArray password = delivery.password.toUtf8();
    // libcurl keeps only the pointer to this list, so it has to stay alive until the transfer is
    // over.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(
        curl_slist_append(nullptr, bracketed(delivery.recipient).constData()), &curl_slist_free_all);
    Upload upload{delivery.message};
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Without this libcurl may use signals for its time-outs, which does not go together with
    // running on a worker thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(delivery.connectTimeoutMsecs));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(delivery.timeoutMsecs));
    // A password never goes over an unencrypted connection.
    curl_easy_setopt(handle, CURLOPT_USE_SSL,
                     password.isEmpty() ? long(CURLUSESSL_TRY) : long(CURLUSESSL_ALL));
    if (!user.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &readUpload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);

    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_OK)
        return {};
    long reply = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply);
    // The buffer starts zeroed, so an empty one means libcurl left no detail and the general text
    // for the result code is used.
    const QString reason = QString::fromUtf8(error[0] ? error : curl_easy_strerror(result)).trimmed();
    // SMTP replies from 400 up are refusals, 550 for instance. With a lower code, or 0 when no
    // reply came, the failure lies elsewhere. The reason is filled in last, so a percent sign in
    // it is not taken for a place marker.
    if (reply >= 400)
        return platform::tr("The mail server refused the message (%1): %2").arg(reply).arg(reason);
    return platform::tr("The mail could not be sent: %1").arg(reason);
}

void RQSMTPMailer::sendInBackground(Delivery delivery, QObject* context,
                                    std::function<void(const QString&)> done)
{
    // Once per process, on the main thread, before any worker uses libcurl.
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)curlReady;
    // The receiver is only looked at on the main thread, where it lives.
    QPointer<QObject> receiver(context);
    QThread* worker = QThread::create([delivery = std::move(delivery), receiver, done = std::move(done)] {
        const QString result = send(delivery);
        // Queued to the application object, so the lambda runs in the main thread's event loop and
        // not on this worker.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, done, result] {
                if (receiver)
                    done(result);
            },
            Qt::QueuedConnection);
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}
