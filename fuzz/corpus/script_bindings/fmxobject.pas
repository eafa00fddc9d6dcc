var F: TForm; C: TFmxObject; L: TList; B: TBitmap; K: TCanvas; P: TPathData; M: TLineMetricInfo;
  R: TktRectF; n: Integer;

procedure Gone(Sender: TObject);
begin
  Form1.Caption := 'gone ' + Sender.ClassName;
  Sender.Free;
end;

begin
  Form1.Button1.Index := 2;
  Form1.InsertObject(0, Form1.Edit1);
  Form1.Exchange(Form1.Button1, Form1.Label1);
  Form1.Label1.TabOrder := 0;
  Form1.Edit1.TabOrder := 99;
  Form1.Edit1.FilterChar := '0123456789';
  L := TList.Create;
  Form1.AddObjectsToList(L);
  n := L.Count;
  C := Form1.GroupBox1.Clone(nil);
  C.Parent := Form1;
  C := Form1.Clone(Form1);
  Form1.Button1.AnimateFloat('Width', 200, 0.05, 0, 0);
  Form1.Button1.AnimateFloatDelay('Left', 20, 0.05, 0.05, 2, 10);
  Form1.TrackBar1.AnimateFloatWait('Value', 50, 0.05, 1, 3);
  Form1.Button1.StopPropertyAnimation('Width');
  try
    Form1.Button1.AnimateFloatWait('Nothing', 1, 1, 0, 0);
  except
    n := 0;
  end;
  F := TForm.CreateNew(nil);
  F.OnDestroy := 'Gone';
  F.Free;
  F := TForm.CreateNew(nil);
  F.OnDestroy := 'Gone';
  F.Release;
  Application.ProcessMessages;
  Form1.RemoveObject(Form1.ProgressBar1);
  Form1.DeleteChildren;
  B := TBitmap.Create(60, 40);
  K := B.Canvas;
  K.StrokeJoin := sjRound;
  K.Stroke.Thickness := 8;
  P := TPathData.Create;
  P.Data := 'M 5,35 L 30,5 L 55,35';
  K.DrawPath(P, 1);
  R := Form1.ClientRect;
  K.FillText(R, 'ab!', True, 1, [ftRightToLeft], 1, 0);
  M := TLineMetricInfo.Create;
  K.MeasureLines(M, R, 'aaa bbb', True, 0, 0, 0);
  n := M.Count;
  K.TextToPath(P, R, 'aaa bbb', True, 2, 2);
end.
