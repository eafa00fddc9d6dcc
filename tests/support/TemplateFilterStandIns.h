#pragma once

// A compressor and a crypter for the template hooks, whose stream forms tests can read: the
// compressor writes "CMP1" and the bytes reversed, the crypter "ENC1" and the bytes XORed with the
// key. Either can be told to fail; the crypter records the keys it was given. Installing one puts
// its class into the process-wide slot: use ScopedCompressor / ScopedCrypter so a test leaves the
// slots as it found them.

#include "model/pgnClassContracts.h"
#include "rtl/Exception.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <memory>

namespace testsupport {

class TReversingCompressor : public TpgnCustomCompressor
{
    RTL_DECLARE_CLASS(TReversingCompressor)
public:
    explicit TReversingCompressor(rtl::Component* AOwner)
        : TpgnCustomCompressor(AOwner, pgnCompressorClass<TReversingCompressor>())
    {}
    // Data without the mark is not compressed: false, and the caller reads it as it is.
    bool Decompress(QIODevice& Source) override
    {
        if (Fail)
            throw rtl::Exception(QStringLiteral("compressor failed"));
        QByteArray data = Source.readAll();
        if (!data.startsWith("CMP1"))
            return false;
        data.remove(0, 4);
        std::reverse(data.begin(), data.end());
        Stream()->write(data);
        return true;
    }
    void Compress(QIODevice& Dest) override
    {
        QByteArray data = Stream()->readAll();
        std::reverse(data.begin(), data.end());
        Dest.write("CMP1" + data);
    }
    static inline bool Fail = false;
};

inline const rtl::ClassInfo& TReversingCompressor::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TReversingCompressor>(QStringLiteral("TReversingCompressor"),
                                                &TpgnCustomCompressor::staticClassInfo())
            .build();
    return info;
}

class TXorCrypter : public TpgnCustomCrypter
{
    RTL_DECLARE_CLASS(TXorCrypter)
public:
    explicit TXorCrypter(rtl::Component* AOwner) : TpgnCustomCrypter(AOwner, pgnCrypterClass<TXorCrypter>()) {}
    bool Decrypt(QIODevice& Source, const QByteArray& Key) override
    {
        DecryptKeys.push_back(Key);
        if (Fail)
            throw rtl::Exception(QStringLiteral("crypter failed"));
        QByteArray data = Source.readAll();
        if (!data.startsWith("ENC1"))
            return false;
        data.remove(0, 4);
        Stream()->write(apply(data, Key));
        return true;
    }
    void Crypt(QIODevice& Dest, const QByteArray& Key) override
    {
        CryptKeys.push_back(Key);
        Dest.write("ENC1" + apply(Stream()->readAll(), Key));
    }
    static QByteArray apply(QByteArray Data, const QByteArray& Key)
    {
        if (!Key.isEmpty())
            for (qsizetype i = 0; i < Data.size(); ++i)
                Data[i] = static_cast<char>(Data[i] ^ Key[i % Key.size()]);
        return Data;
    }
    static inline bool Fail = false;
    static inline QList<QByteArray> DecryptKeys;
    static inline QList<QByteArray> CryptKeys;
};

inline const rtl::ClassInfo& TXorCrypter::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TXorCrypter>(QStringLiteral("TXorCrypter"), &TpgnCustomCrypter::staticClassInfo()).build();
    return info;
}

// Installs the compressor's class for the scope; the slot is empty again afterwards.
struct ScopedCompressor
{
    ScopedCompressor()
    {
        SetCompressorClassRef(&pgnCompressorClass<TReversingCompressor>());
        TReversingCompressor::Fail = false;
    }
    ~ScopedCompressor()
    {
        SetCompressorClassRef(nullptr);
        TReversingCompressor::Fail = false;
    }
};

struct ScopedCrypter
{
    ScopedCrypter()
    {
        SetCrypterClassRef(&pgnCrypterClass<TXorCrypter>());
        TXorCrypter::Fail = false;
        TXorCrypter::DecryptKeys.clear();
        TXorCrypter::CryptKeys.clear();
    }
    ~ScopedCrypter()
    {
        SetCrypterClassRef(nullptr);
        TXorCrypter::Fail = false;
    }
};

} // namespace testsupport
