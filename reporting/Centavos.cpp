/*
 * Turns currency amounts into whole cents and shares a cent total among parts. Rounding goes
 * through decimal text and integer arithmetic, while sharing floors each amount and then corrects
 * the sum. The two functions are independent and keep no state, so the caller supplies the total
 * to share.
 */
#include "reporting/Centavos.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <numeric>

qint64 Centavos(double valor)
{
    if (!std::isfinite(valor) || valor == 0)
        return 0;
    // 15 significant digits as text, "d.dddddddddddddde±x", read back as an
    // integer mantissa: no binary fraction takes part in the rounding.
    const QString texto = QString::number(std::fabs(valor), 'e', 14);
    const int e = texto.indexOf(QLatin1Char('e'));
    QString digitos = texto.left(e);
    digitos.remove(QLatin1Char('.'));
    const qint64 mantissa = digitos.toLongLong();
    const int expoente = texto.mid(e + 1).toInt();
    // The value is mantissa x 10^(expoente - 14); in cents, x 10^(expoente - 12).
    const int escala = expoente - 12;
    qint64 centavos = 0;
    if (escala >= 0) {
        centavos = mantissa;
        for (int i = 0; i < escala; ++i)
            centavos *= 10;
    } else if (escala > -18) {
        // Stopping above -18 keeps the divisor within qint64; smaller values are far below half a
        // cent and stay 0. For 1.005, 100500000000000 / 10^12 gives 100, and the remainder,
        // exactly half, rounds up to 101.
        qint64 divisor = 1;
        for (int i = 0; i < -escala; ++i)
            divisor *= 10;
        centavos = mantissa / divisor + (mantissa % divisor * 2 >= divisor ? 1 : 0);
    }
    return valor < 0 ? -centavos : centavos;
}

std::vector<qint64> RepartirCentavos(qint64 total, const std::vector<double>& valores)
{
    const size_t n = valores.size();
    std::vector<qint64> partes(n, 0);
    if (n == 0)
        return partes;
    std::vector<double> fracoes(n, 0);
    qint64 soma = 0;
    for (size_t i = 0; i < n; ++i) {
        const double centavos = valores[i] * 100;
        // Floor also goes down for negatives, so fractions are never negative: -1.5 cents becomes
        // -2 and 0.5.
        const double inteiro = std::floor(centavos);
        partes[i] = static_cast<qint64>(inteiro);
        fracoes[i] = centavos - inteiro;
        soma += partes[i];
    }
    std::vector<size_t> ordem(n);
    std::iota(ordem.begin(), ordem.end(), size_t(0));
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) { return fracoes[a] > fracoes[b]; });
    qint64 resto = total - soma;
    // More cents to give than parts (or to take): whole rounds first.
    const qint64 voltas = resto / static_cast<qint64>(n);
    // Division truncates toward zero, leaving fewer than n cents either way, so k below stays
    // inside ordem.
    if (voltas != 0) {
        for (qint64& p : partes)
            p += voltas;
        resto -= voltas * static_cast<qint64>(n);
    }
    for (size_t k = 0; resto > 0; ++k, --resto)
        ++partes[ordem[k]];
    for (size_t k = 0; resto < 0; ++k, ++resto)
        --partes[ordem[n - 1 - k]];
    return partes;
}
