// SPDX-License-Identifier: GPL-3.0-or-later
// The list that shows an NVMe drive's health log on the S.M.A.R.T. page, in the attribute list's
// place: one row per field, its NVMe name and its value.
#pragma once

#include <QTreeWidget>
#include <vector>

#include "diagnostics/nvme_evaluation.h"

namespace sectorama::ui {

// Hidden until an NVMe drive is shown.
QTreeWidget* buildNvmeList(QWidget* page);

// Replaces the rows with the fields.
void showNvmeFields(QTreeWidget* list, const std::vector<NvmeField>& fields);

}  // namespace sectorama::ui
