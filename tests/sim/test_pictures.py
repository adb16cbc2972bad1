"""Damaged picture files stop the driver as they stop the game: exit status 1 and one line
naming the file, with the best score written first when the file fails during play."""
import os
import shutil
import unittest

from simlib import ASSETS, PLANE, START, SimCase, run

HIT = f"0 click Form1 {PLANE[0]} {PLANE[1]}"  # released at 0, the bomb hits at 1000


def flip(at, value):
    def damage(path):
        with open(path, "r+b") as f:
            f.seek(at)
            f.write(bytes([value]))
    return damage


def cut_to_half(path):
    with open(path, "r+b") as f:
        f.truncate(os.path.getsize(path) // 2)


def huge_block(path):
    """35 bytes: the picture's own logical screen, an image block of 12000 x 12000 on it."""
    with open(path, "rb") as f:
        screen = f.read(10)[6:10]
    with open(path, "wb") as f:
        f.write(b"GIF89a" + screen + b"\x80\x00\x00" + b"\x00\x00\x00\xff\xff\xff" +
                b"\x2c\x00\x00\x00\x00\xe0\x2e\xe0\x2e\x00" + b"\x02\x02\x4c\x01\x00\x3b")


def fifo(path):
    os.remove(path)
    os.mkfifo(path)


def folder(path):
    os.remove(path)
    os.mkdir(path)


def empty(path):
    open(path, "wb").close()


class DamagedPictures(SimCase):
    def test_each_stops_the_driver_naming_the_file_after_keeping_the_score(self):
        assets = os.path.join(self.tmpdir(), "assets")
        shutil.copytree(ASSETS, assets)
        # (file, damage, script, what the message says, best score kept; None: fails at start-up)
        cases = [
            ("form8.gif", flip(801, 0xFF), [START], "cannot be decoded", " 0"),            # at Start
            ("form9_1.gif", flip(15196, 0x67), [START, HIT], "cannot be decoded", " 525"),  # the burst of a hit
            ("form2.gif", huge_block, [START], "outside its logical screen of 248 x 251", " 0"),
            ("title.gif", cut_to_half, [START], "is cut short", None),
            ("form10_3.gif", fifo, [START], "is not a regular file but a named pipe", None),
            ("form4_0.gif", folder, [START], "is not a regular file but a folder", None),
            ("form5_2.gif", empty, [START], "is not a GIF89a picture", None),
        ]
        for name, damage, script, says, kept in cases:
            with self.subTest(picture=name, says=says):
                path = os.path.join(assets, "pictures", name)
                keep = path + ".keep"
                shutil.copy2(path, keep)
                damage(path)
                data = self.tmpdir()
                try:
                    r = run(script + ["5000 dump"], assets=assets, data_dir=data)
                finally:
                    if os.path.isdir(path):
                        os.rmdir(path)
                    elif os.path.lexists(path):
                        os.remove(path)
                    os.replace(keep, path)
                self.assertEqual(r.status, 1, r.stderr)
                self.assertTrue(r.stderr.startswith(f"tarvik-sim: picture file {path} "), r.stderr)
                self.assertIn(says, r.stderr)
                self.assertEqual(r.stderr.count("\n"), 1, r.stderr)
                self.assertEqual(r.dumps, [])
                if kept is not None:
                    with open(os.path.join(data, "tarvik.ini")) as f:
                        self.assertIn(f"KEY={kept}\n", f.read())


if __name__ == "__main__":
    unittest.main()
