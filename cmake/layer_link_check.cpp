// SPDX-License-Identifier: GPL-3.0-or-later
// Empty: the layer linked whole beside it is what the link checks.
int main() {
    return 0;
}
