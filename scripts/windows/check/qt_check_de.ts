<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QtCheck</name>
    <message>
        <source>Frame size</source>
        <translation>Framegröße</translation>
    </message>
</context>
</TS>
