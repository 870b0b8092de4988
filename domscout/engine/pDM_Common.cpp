#include "pDM_Common.h"

TDM_Common::TDM_Common(QObject *parent) : QObject(parent)
{
}

TDM_Common::~TDM_Common() = default;
