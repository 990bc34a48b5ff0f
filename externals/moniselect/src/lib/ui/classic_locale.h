#pragma once
// While it lives, the C library on this thread works in the "C" locale
// (numbers with a decimal point), whatever locale the user's settings gave
// the process.

#include <locale.h>

class ClassicLocale {
public:
    ClassicLocale()
        : m_classic(newlocale(LC_ALL_MASK, "C", locale_t(0)))
    {
        if (m_classic)
            m_previous = uselocale(m_classic);
    }
    ~ClassicLocale()
    {
        if (!m_classic)
            return;
        uselocale(m_previous);
        freelocale(m_classic);
    }
    ClassicLocale(const ClassicLocale&) = delete;
    ClassicLocale& operator=(const ClassicLocale&) = delete;

private:
    locale_t m_classic;
    locale_t m_previous = locale_t(0);
};
