#pragma once
// While it lives, the C library on this thread reads and writes numbers with
// a decimal point, whatever locale the user's settings gave the process.

#include <locale.h>

class ClassicNumbers {
public:
    ClassicNumbers()
    {
        locale_t base = duplocale(uselocale(locale_t(0)));
        if (!base)
            return;
        m_classic = newlocale(LC_NUMERIC_MASK, "C", base);
        if (!m_classic) {
            freelocale(base);
            return;
        }
        m_previous = uselocale(m_classic);
    }
    ~ClassicNumbers()
    {
        if (!m_classic)
            return;
        uselocale(m_previous);
        freelocale(m_classic);
    }
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
    locale_t m_classic = locale_t(0);
    locale_t m_previous = locale_t(0);
};
