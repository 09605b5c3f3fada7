#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>

// One blocking download over libcurl, for worker threads. Only http and
// https, also after redirects; an HTTP error status is a failure; the body is
// capped; a raised cancel flag aborts the transfer.
class RQURLFetch {
public:
    struct Options {
        qint64 maxBytes = 64 * 1024;
        int connectTimeoutMsecs = 10000; // resolve the host and connect
        int totalTimeoutMsecs = 30000;
        const std::atomic<bool>* cancelled = nullptr;
    };
    struct Result {
        bool ok = false;
        bool reachable = false; // the host resolved and a connection was made
        bool cancelled = false;
        QByteArray data;
        QString error;
    };

    static Result fetch(const QUrl& url, const Options& options);
};
